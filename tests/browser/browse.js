// The browser behind the desktop's xdg-open in the end-to-end test: opens the
// address as a person's browser would, takes two screenshots a second or more
// apart, each just after the page's countdown ticks, with the same browser
// still open, and writes what the page says (texts and <time> values) to OUT/page.json.
// Then each screenshot again (page-N-again.png), the page made to show that
// shot's countdowns under a stopped clock: the test compares the two pixel for
// pixel where the countdown is, so a picture is known to show the very text
// its facts hold.
// Usage: node browse.js URL OUT_DIR [CHROMIUM_ARG]...
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('./chromium');

async function pageFacts(page) {
  return page.evaluate(() => {
    const text = (sel) => {
      const e = document.querySelector(sel);
      return e ? e.textContent.replace(/\s+/g, ' ').trim() : null;
    };
    const box = (sel) => {
      const e = document.querySelector(sel);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.left + window.scrollX, y: r.top + window.scrollY, width: r.width, height: r.height };
    };
    const firstTime = (sel) => {
      const e = document.querySelector(sel + ' time');
      return e ? { datetime: e.getAttribute('datetime'), text: e.textContent.trim() } : null;
    };
    const milestones = [...document.querySelectorAll('#milestones time[data-count]')].map((e) => ({
      count: e.getAttribute('data-count'),
      unit: e.getAttribute('data-unit'),
      datetime: e.getAttribute('datetime'),
      text: e.textContent.trim(),
      box: (() => {
        const r = e.getBoundingClientRect();
        return { x: r.left + window.scrollX, y: r.top + window.scrollY, width: r.width, height: r.height };
      })(),
    }));
    return {
      lang: document.documentElement.lang,
      birth: text('#birth'),
      birthTime: firstTime('#birth'),
      nextBirthday: text('#next-birthday'),
      nextBirthdayTime: firstTime('#next-birthday'),
      birthdayCountdown: text('#birthday-countdown'),
      milestoneCountdown: text('#milestone-countdown'),
      milestoneCountdownBox: box('#milestone-countdown'),
      birthdayCountdownBox: box('#birthday-countdown'),
      milestones,
      // What the page's script renews each second, as it wrote it.
      shown: ['milestone-countdown', 'birthday-countdown', 'nearest-milestone'].map((id) => {
        const e = document.getElementById(id);
        return [id, e ? e.textContent : null];
      }),
    };
  });
}

// Stops the page's clock just after its next renewal of the countdowns.
async function stopClock(page) {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 1000 - (now % 1000) + 100);
}

// The script renews the countdowns once a second. The page's clock (Date and
// its timers, through Playwright's clock) is made to stand still just after a
// renewal while the facts are read and the screenshot taken, so that the facts
// written down are what the picture shows however slow the machine is; then
// time flows on.
async function stillShot(page, file) {
  await stopClock(page);
  const facts = await pageFacts(page);
  await page.screenshot({ path: file, fullPage: true });
  await page.clock.resume();
  return facts;
}

async function main() {
  const [url, out, ...extraArgs] = process.argv.slice(2);
  fs.mkdirSync(out, { recursive: true });
  const browser = await launch(extraArgs);
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 1600 } });
    await page.clock.install();
    // Settled: the page asks its server once more for the visitor's own time,
    // and its answer replaces sections that the screenshots show.
    const response = await page.goto(url, { waitUntil: 'networkidle', timeout: 60000 });
    const security = await response.securityDetails();
    const headers = await response.allHeaders();
    const first = await stillShot(page, path.join(out, 'page-1.png'));
    await page.waitForTimeout(1000);
    const second = await stillShot(page, path.join(out, 'page-2.png'));
    await stopClock(page);
    for (const [i, shot] of [first, second].entries()) {
      await page.evaluate((shown) => {
        for (const [id, text] of shown) {
          const e = document.getElementById(id);
          if (e && text !== null) e.textContent = text;
        }
      }, shot.shown);
      await page.screenshot({ path: path.join(out, `page-${i + 1}-again.png`), fullPage: true });
    }
    await page.clock.resume();
    const facts = {
      url: page.url(),
      status: response.status(),
      headers,
      certificate: security && { subject: security.subjectName, issuer: security.issuer, protocol: security.protocol },
      first,
      second,
    };
    fs.writeFileSync(path.join(out, 'page.json'), JSON.stringify(facts, null, 2));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(`browse.js: ${e.stack || e}`);
  process.exit(1);
});
