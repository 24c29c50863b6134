// SPDX-License-Identifier: GPL-2.0-or-later
// The class report's page (build/web/report.html) in headless Chromium on
// record files of any size: the time from choosing the files to the report
// shown in the page's view (its frame loaded), and the report's size.
//
// usage: node bench/report_page.mjs FILE.csv...   (after make web and make test's npm set-up)
import { statSync } from 'node:fs';

import { launchChromium, serve, site } from '../tests/web/support.mjs';

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: node bench/report_page.mjs FILE.csv...');
  process.exit(2);
}
const server = await serve(site);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(server.url + 'report.html');
  await page.evaluate(() => window.GeodrillReport());  // the engine loaded before the clock starts
  const shown = page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('geodrill-report', () => {
      const view = document.getElementById('view');
      const t = performance.now();
      const done = () => resolve({ at: performance.now(), made: t });
      if (view.contentDocument && view.contentDocument.readyState === 'complete' &&
          view.contentDocument.body.childElementCount > 0) done();
      else view.addEventListener('load', done, { once: true });
    }, { once: true });
  }));
  const t0 = await page.evaluate(() => performance.now());
  await page.setInputFiles('#files', files);
  const { at, made } = await shown;
  const report = await page.evaluate(() => ({
    bytes: window.geodrillReport.html.length, pupils: window.geodrillReport.pupils,
    sessions: window.geodrillReport.sessions,
    status: document.getElementById('status').textContent,
  }));
  const mb = files.reduce((n, f) => n + statSync(f).size, 0) / 1e6;
  console.log(`page: ${files.length} file(s), ${mb.toFixed(1)} MB: report made in ` +
              `${((made - t0) / 1000).toFixed(2)} s, shown in ${((at - t0) / 1000).toFixed(2)} s ` +
              `(${report.pupils} pupils, ${report.sessions} sessions, ${(report.bytes / 1e6).toFixed(2)} M characters of HTML)`);
} finally {
  await browser.close();
  server.stop();
}
