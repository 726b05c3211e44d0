// The web page in chromium at a phone's width (360 px) and a desktop's
// (1280 px): nothing reaches past the right edge of the viewport, and an
// axe-core scan finds no accessibility violation. With SHOTS set, the page of
// the first address is saved as SHOTS/future-page-WIDTH.png.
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

async function checkOne(browser, url, width, shot) {
  // The page allows no inline script (its CSP); axe is injected as one, so
  // the test's context alone bypasses the policy.
  const context = await browser.newContext({ viewport: { width, height: 800 }, bypassCSP: true });
  const page = await context.newPage();
  const response = await page.goto(url, { waitUntil: 'load', timeout: 30000 });
  const label = `${decodeURIComponent(new URL(url).search)} at ${width} px`;
  report(response.status() === 200, `${label}: status 200`, `status ${response.status()}`);
  const o = await page.evaluate(overflowing);
  report(o.scrollWidth <= o.innerWidth, `${label}: no horizontal scrolling`,
    `scrollWidth ${o.scrollWidth} > innerWidth ${o.innerWidth}`);
  report(o.out.length === 0, `${label}: no element beyond the right edge`, o.out.slice(0, 5).join('; '));
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  report(result.violations.length === 0, `${label}: axe-core finds no violation`,
    result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`).join('; '));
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
