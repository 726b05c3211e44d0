// The browser behind the desktop's xdg-open in the end-to-end test: opens the
// address as a person's browser would, waits for the page's countdown to tick,
// takes two screenshots 1.5 s apart with the same browser still open, and
// writes what the page says (texts and <time> values) to OUT/page.json.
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
    };
  });
}

// The script renews the countdowns once a second. A screenshot is taken just
// after a renewal and kept only if the count is still the same after it, so
// that the facts written down are what the picture shows. On a loaded machine
// a full-page screenshot can take longer than a second: it is tried again.
async function shotAfterTick(page, file) {
  for (let attempt = 0; attempt < 20; attempt += 1) {
    const now = await page.textContent('#milestone-countdown');
    await page.waitForFunction((t) => document.querySelector('#milestone-countdown').textContent !== t,
      now, { timeout: 5000 }).catch(() => {});
    const facts = await pageFacts(page);
    await page.screenshot({ path: file, fullPage: true });
    if ((await page.textContent('#milestone-countdown')) === facts.milestoneCountdown) return facts;
  }
  throw new Error('the countdown never held still for a screenshot');
}

async function main() {
  const [url, out, ...extraArgs] = process.argv.slice(2);
  fs.mkdirSync(out, { recursive: true });
  const browser = await launch(extraArgs);
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 1600 } });
    const response = await page.goto(url, { waitUntil: 'load', timeout: 30000 });
    const security = await response.securityDetails();
    const headers = await response.allHeaders();
    const first = await shotAfterTick(page, path.join(out, 'page-1.png'));
    await page.waitForTimeout(1000);
    const second = await shotAfterTick(page, path.join(out, 'page-2.png'));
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
