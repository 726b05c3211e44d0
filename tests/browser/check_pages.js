// The web page in chromium at a phone's width (360 px) and a desktop's
// (1280 px): nothing reaches past the right edge of the viewport, and an
// axe-core scan finds no accessibility violation. With SHOTS set, the page of
// the first address is saved as SHOTS/future-page-WIDTH.png, and in dark mode,
// forced colours and print as future-page-WIDTH-MODE.png; its weeks picture
// must be named for a screen reader by its sentence.
// Usage: node check_pages.js URL... ; prints "ok - ..." / "not ok - ..." lines.
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('./chromium');

const WIDTHS = [360, 1280];
const AXE = require.resolve('axe-core/axe.min.js');
let failures = 0;

function report(ok, what, detail) {
  console.log(`${ok ? 'ok' : 'not ok'} - ${what}`);
  if (!ok) {
    failures += 1;
    if (detail) console.log(`    ${detail}`);
  }
}

// Elements whose box ends right of the viewport, named as a selector.
function overflowing() {
  const width = window.innerWidth;
  const out = [];
  for (const e of document.querySelectorAll('body *')) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    if (r.right > width + 0.5) {
      out.push(`${e.tagName.toLowerCase()}${e.id ? '#' + e.id : ''}${e.className ? '.' + e.className : ''} ends at ${r.right.toFixed(1)}`);
    }
  }
  return { scrollWidth: document.documentElement.scrollWidth, innerWidth: width, out };
}

// The ways a reader may see the page besides the plain one: emulated for the context or the medium.
const MODES = {
  dark: { context: { colorScheme: 'dark' } },
  'forced-colors': { context: { forcedColors: 'active' } },
  print: { media: 'print' },
};

async function checkOne(browser, url, width, shot, mode) {
  // The page allows no inline script (its CSP); axe is injected as one, so
  // the test's context alone bypasses the policy.
  const context = await browser.newContext({ viewport: { width, height: 800 }, bypassCSP: true,
    ...(mode ? MODES[mode].context : {}) });
  const page = await context.newPage();
  if (mode && MODES[mode].media) await page.emulateMedia({ media: MODES[mode].media });
  const response = await page.goto(url, { waitUntil: 'load', timeout: 30000 });
  const label = `${decodeURIComponent(new URL(url).search)} at ${width} px${mode ? ' ' + mode : ''}`;
  report(response.status() === 200, `${label}: status 200`, `status ${response.status()}`);
  const o = await page.evaluate(overflowing);
  report(o.scrollWidth <= o.innerWidth, `${label}: no horizontal scrolling`,
    `scrollWidth ${o.scrollWidth} > innerWidth ${o.innerWidth}`);
  report(o.out.length === 0, `${label}: no element beyond the right edge`, o.out.slice(0, 5).join('; '));
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  report(result.violations.length === 0, `${label}: axe-core finds no violation`,
    result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`).join('; '));
  const picture = await page.$('#weeks-picture');
  if (picture) {
    // What a screen reader is told: the picture is one image named by its sentence.
    const sentence = await page.textContent('#weeks-alt');
    const named = await page.getByRole('img', { name: sentence, exact: true }).count();
    const pictureId = named === 1 ? await page.getByRole('img', { name: sentence, exact: true }).getAttribute('id') : null;
    report(pictureId === 'weeks-picture' && /你已经活了 [0-9,]+ 周/.test(sentence),
      `${label}: the weeks picture is an image named by its sentence`, `${named} images named "${sentence}"`);
    const box = await picture.boundingBox();
    report(box && box.width >= 300, `${label}: the weeks picture is drawn wide enough to read`, JSON.stringify(box));
  }
  if (await page.$('#calendar-link') && !mode) {
    // The link carries this computer's clock and zone when followed; the file it names is a calendar.
    const href = await page.evaluate(() => {
      document.addEventListener('click', (e) => e.preventDefault());
      const link = document.getElementById('calendar-link');
      link.click();
      return link.href;
    });
    const zone = await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone);
    const file = await page.request.get(href);
    const disposition = file.headers()['content-disposition'] || '';
    report(new URL(href).searchParams.get('tz') === zone && /now=\d{4}-/.test(href) &&
      file.headers()['content-type'] === 'text/calendar; charset=utf-8' &&
      /^attachment; filename="quillora-\d{8}\.ics"$/.test(disposition) && (await file.text()).startsWith('BEGIN:VCALENDAR\r\n'),
      `${label}: the calendar link downloads the file at this clock and zone`, `${href} ${disposition}`);
  }
  if (shot) await page.screenshot({ path: shot, fullPage: true });
  await context.close();
}

async function main() {
  const urls = process.argv.slice(2);
  const shots = process.env.SHOTS;
  if (shots) fs.mkdirSync(shots, { recursive: true });
  const browser = await launch();
  try {
    for (const [i, url] of urls.entries()) {
      for (const width of WIDTHS) {
        const shot = shots && i === 0 ? path.join(shots, `future-page-${width}.png`) : null;
        await checkOne(browser, url, width, shot);
        // The good page in each other way of seeing it.
        if (i !== 0) continue;
        for (const mode of Object.keys(MODES)) {
          await checkOne(browser, url, width, shots ? path.join(shots, `future-page-${width}-${mode}.png`) : null, mode);
        }
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${failures} failed`);
  process.exit(failures > 0 ? 1 : 0);
}

main().catch((e) => {
  console.error(`check_pages.js: ${e.stack || e}`);
  process.exit(1);
});
