// Debian's chromium, headless, as the browser tests start it: no sandbox (CI
// runs as root), no GPU, and none of the background connections that this
// machine's closed network refuses. Playwright gives each launch a new empty
// profile. EXTRA_ARGS are added (host mapping, the test certificate).
'use strict';
const { chromium } = require('playwright-core');

const BASE_ARGS = [
  '--headless=new',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...BASE_ARGS, ...extraArgs],
    timeout: 60000,
  });
}

module.exports = { launch };
