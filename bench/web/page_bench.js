// The page's costs in headless chromium: a press of Calcul measured in the
// page (median and worst of 1,000), the time from navigation to the first
// possible press (the core loaded), and the bytes a first visit transfers,
// plain and gzipped.
//
//   node bench/web/page_bench.js SITE-FOLDER [presses] [visits]
'use strict';

const path = require('path');
const zlib = require('zlib');
const fs = require('fs');
const { serve, launch } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'harness'));

const site = process.argv[2];
const presses = Number(process.argv[3] || 1000);
const visits = Number(process.argv[4] || 21);
if (!site) {
  console.error('usage: page_bench.js SITE-FOLDER [presses] [visits]');
  process.exit(2);
}
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

(async () => {
  // Isolated from other origins, so that the page's clock steps by
  // microseconds rather than by a tenth of a millisecond.
  const server = await serve(site, { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' });
  const browser = await launch();
  try {
    // First visits, each in a new context: no cache, no service worker yet.
    const ready = [];
    let firstVisit = null;
    let withWorker = null;
    for (let i = 0; i < visits; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const before = server.requests.length;
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.documentElement.dataset.core === 'ready');
      ready.push(await page.evaluate(() => performance.getEntriesByName('diedre-ready')[0].startTime));
      // The requests up to the first possible press, then those of the
      // worker, which keeps every file of the page.
      if (firstVisit === null) {
        firstVisit = server.requests.slice(before).map((r) => r.path);
        await page.evaluate(() => navigator.serviceWorker.ready);
        withWorker = server.requests.slice(before).map((r) => r.path);
      }
      await context.close();
    }

    // Presses of Calcul, each timed in the page around the button's click.
    const page = await browser.newPage();
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.core === 'ready');
    const times = await page.evaluate((count) => {
      const button = document.getElementById('Calcul');
      const result = document.getElementById('ed_Angl');
      const t = [];
      for (let i = 0; i < count; ++i) {
        result.value = '';
        const start = performance.now();
        button.click();
        t.push(performance.now() - start);
        if (result.value !== '126.788833558909') throw new Error(`press ${i}: ${result.value}`);
      }
      return t;
    }, presses);
    const resolution = await page.evaluate(() => {
      let a = performance.now(); let b = a;
      while (b === a) b = performance.now();
      return b - a;
    });

    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    // The files of a first visit, as the page asks for them.
    const sizes = (paths) => {
      const files = [...new Set(paths)];
      let plain = 0;
      let gzipped = 0;
      const rows = files.map((f) => {
        const data = fs.readFileSync(path.join(site, f.endsWith('/') ? `${f}index.html` : f));
        const z = zlib.gzipSync(data, { level: 9 }).length;
        plain += data.length;
        gzipped += z;
        return `  ${f.padEnd(24)} ${String(data.length).padStart(7)} B ${String(z).padStart(7)} B gzipped`;
      });
      return { files, plain, gzipped, rows };
    };
    const first = sizes(firstVisit);
    const all = sizes(withWorker);
    console.log(`Calcul, ${presses} presses in the page: median ${median(times).toFixed(3)} ms, worst ${Math.max(...times).toFixed(3)} ms `
      + `(the first ${times[0].toFixed(3)} ms, the worst of the others ${Math.max(...times.slice(1)).toFixed(3)} ms; `
      + `clock step ${resolution.toFixed(3)} ms${isolated ? '' : ', not isolated'})`);
    console.log(`navigation to the first possible press, ${visits} first visits: median ${median(ready).toFixed(1)} ms, worst ${Math.max(...ready).toFixed(1)} ms`);
    console.log(`a first visit, up to the first possible press: ${first.plain} B, ${first.gzipped} B gzipped (level 9), ${first.files.length} files:`);
    console.log(first.rows.join('\n'));
    console.log(`with what the service worker then keeps (every file of the page): ${all.plain} B, ${all.gzipped} B gzipped, ${all.files.length} files`);
    console.log(all.rows.filter((r) => !first.rows.includes(r)).join('\n'));
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
