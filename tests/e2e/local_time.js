// The page in chromium, in the browser's own time zone (TZ from the
// environment): waits until the script has put in the counts at the
// browser's wall-clock time and prints them with that time and the zone.
// Usage: node local_time.js URL ; prints one line of JSON.
'use strict';
const { launch } = require('../browser/chromium');

(async () => {
  const browser = await launch();
  const page = await (await browser.newContext()).newPage();
  await page.goto(process.argv[2]);
  await page.waitForSelector('#present-note[data-clock="visitor"]', { timeout: 15000 });
  const seen = await page.evaluate(() => {
    const counts = {};
    for (const p of document.querySelectorAll('#milestones p.caption')) {
      const m = p.textContent.match(/^此刻 (\d+) (\S+)$/);
      if (m) counts[m[2]] = m[1];
    }
    return {
      zone: Intl.DateTimeFormat().resolvedOptions().timeZone,
      counted: document.querySelector('#present-note time').getAttribute('datetime'),
      note: document.getElementById('present-note').textContent,
      counts,
    };
  });
  console.log(JSON.stringify(seen));
  await browser.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
