// Drive C: and the printer file in the browser's storage, in chromium or firefox: a save is kept
// once the program goes on, tabs see each other's files and never lose them, a store that fails
// is the program's failed write, the bar gives the keys back, and the page's server survives bad
// requests.
//
//   node storage_test.mjs SITE_DIR NATIVE_PROGRAM chromium|firefox [CASE...]
import { request } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../../web/serve.mjs';
import {
  closeBrowser, compareCanvas, debug, exitOnFailures, keyEventOf, launchBrowser, parseScript, playScript,
  pointerStart, pressKey, runNatively, scriptPath, settle,
} from './harness.mjs';

const [siteDir, nativeProgram, product = 'chromium', ...chosen] = process.argv.slice(2);
if (!siteDir || !nativeProgram) {
  console.error('usage: node storage_test.mjs SITE_DIR NATIVE_PROGRAM chromium|firefox [CASE...]');
  process.exit(2);
}

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
}

const save = parseScript(scriptPath('web/save_flink.keys'));
const notStored = parseScript(scriptPath('web/not_stored.keys'));
const picker = parseScript(scriptPath('web/load_after_reload.keys'));
const printOnce = parseScript(scriptPath('web/print_once.keys'));
// Larger than a snapshot, smaller than the picture file.
const fileSizeLimitKb = 16;

// A tab of the page, its keys through the DevTools protocol in chromium.
async function openTab(context, url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
  if (debug) page.on('console', (message) => console.log(`console: ${message.text()}`));
  const tab = { page, cdp: null };
  await goto(tab, url);
  return tab;
}

async function goto(tab, url) {
  await tab.page.goto(url);
  await tab.page.waitForFunction(() => window.Module && Module.orbitaPage.waits > 0, { timeout: 30000 });
  await tab.page.mouse.move(pointerStart.x, pointerStart.y);
  await tab.page.bringToFront();
  if (product === 'chromium' && !tab.cdp) tab.cdp = await tab.page.createCDPSession();
}

async function play(tab, script, snapUrl, label) {
  await tab.page.bringToFront();
  await playScript(tab.page, tab.cdp, script, snapUrl, failures, label);
}

// A file of the page's file system, or null.
function readPageFile(tab, path) {
  return tab.page.evaluate((path) => {
    try { return Array.from(FS.readFile(path)); } catch { return null; }
  }, path).then((bytes) => bytes && Buffer.from(bytes));
}

const statusText = (tab) => tab.page.evaluate(() => document.getElementById('status').textContent);

// --- The server: malformed, over-long and climbing paths are answered, and it goes on --------
function get(port, path) {
  return new Promise((done) => {
    const sent = request({ host: '127.0.0.1', port, path }, (response) => {
      response.resume();
      response.on('end', () => done(response.statusCode));
    });
    sent.on('error', (error) => done(error.code));
    sent.end();
  });
}

async function checkServer(port) {
  const cases = [
    ['/%E0%A4%A', 400], ['/%', 400], ['/' + 'a'.repeat(20000), 400], ['/' + 'a/'.repeat(2000), 404],
    // The build's CMakeCache.txt lies just above the site.
    ['/../CMakeCache.txt', 404], ['/%2e%2e/CMakeCache.txt', 404], ['/..%2fCMakeCache.txt', 404],
    ['/native/..%2f..%2fCMakeCache.txt', 404], ['/%00', 404], ['/index.html', 200],
  ];
  for (const [path, want] of cases) {
    const got = await get(port, path);
    check(got === want, `server: ${path.slice(0, 40)} answers ${got}, not ${want}`);
  }
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'orbita-storage-'));
  const server = await serve({ '/': siteDir, '/native/': work });
  const port = server.address().port;
  const origin = `http://127.0.0.1:${port}`;
  const url = `${origin}/?test`;
  runNatively(nativeProgram, ['web/save_flink.keys', 'web/load_after_reload.keys'], join(work, 'tabs'));
  runNatively(nativeProgram, ['web/not_stored.keys'], join(work, 'full'), [], fileSizeLimitKb);
  // A store that fails or never completes is a failed write: the program's message, the
  // reason in the bar, and what was stored stays.
  const refusals = [
    {
      case: 'full',
      name: 'storage full',
      only: 'chromium',
      // Chromium takes the quota at the origin's first write: room for the upload, not for
      // the picture.
      async setUp(tab) {
        const usage = await tab.page.evaluate(async () => (await navigator.storage.estimate()).usage);
        await tab.cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: usage + 15000 });
      },
      async refuse() {},
      reason: 'voll',
    },
    {
      case: 'silent',
      name: 'a store that never completes',
      async refuse(tab) {
        await tab.page.evaluate(() => {
          const transaction = IDBDatabase.prototype.transaction;
          IDBDatabase.prototype.transaction = function (names, mode) {
            if (mode !== 'readwrite') return transaction.call(this, names, mode);
            const silent = { onsuccess: null };
            return { objectStore: () => ({ get: () => silent, put: () => silent }), abort() {} };
          };
        });
      },
      reason: 'antwortet nicht',
    },
    {
      case: 'failing',
      name: 'a store that fails',
      async refuse(tab) {
        await tab.page.evaluate(() => {
          IDBObjectStore.prototype.put = function () { throw new DOMException('refused', 'UnknownError'); };
        });
      },
      reason: 'verweigert',
    },
  ];

  // Each case in a browser context of its own: its own storage.
  const cases = {
    server: async (context) => {
      await checkServer(port);
      await openTab(context, url);
    },

    // A reload as soon as the program goes on after the save keeps the picture; a reload while
    // a save replaces it leaves the old picture or the new one.
    reload: async (context) => {
      const tab = await openTab(context, url);
      await play(tab, save, null, 'reload');
      const saved = await readPageFile(tab, '/c/FLINK.BLD');
      await goto(tab, url);
      const kept = await readPageFile(tab, '/c/FLINK.BLD');
      check(saved && kept && kept.equals(saved), 'reload: the picture saved just before is gone');
      // The VGA picture is taller, so the two saves give other bytes.
      await goto(tab, `${url}&vga`);
      await play(tab, save, null, 'reload');
      const replacement = await readPageFile(tab, '/c/FLINK.BLD');
      for (const delayMs of [0, 3, 10, 30]) {
        await goto(tab, delayMs % 2 === 0 ? url : `${url}&vga`);
        const untilName = { ...save, events: save.events.slice(0, -1) };
        await play(tab, untilName, null, 'reload');
        await pressKey(tab.page, tab.cdp, keyEventOf('Enter'));
        await new Promise((done) => setTimeout(done, delayMs));
        await goto(tab, url);
        const found = await readPageFile(tab, '/c/FLINK.BLD');
        check(found && (found.equals(saved) || found.equals(replacement)),
          `reload ${delayMs} ms into a save: ${found ? 'a picture neither old nor new' : 'no picture'}`);
      }
    },

    // Two tabs: the second one's picker lists what the first saved, neither removes the other's
    // files, and of two saves of one name the later wins and the first tab is told.
    tabs: async (context) => {
      const first = await openTab(context, url);
      const second = await openTab(context, url);
      await play(first, save, null, 'tabs');
      await play(second, picker, (snap) => `/native/tabs/snaps1/${snap}.png`, 'tabs/second');
      // The old page wrote its whole drive about once a second, from every tab.
      await new Promise((done) => setTimeout(done, 1500));
      await goto(second, `${url}&vga`);
      await play(second, save, null, 'tabs/second');
      const later = await readPageFile(second, '/c/FLINK.BLD');
      await first.page.waitForFunction(() => document.getElementById('status').textContent.includes('FLINK.BLD'),
        { timeout: 5000 }).catch(() => {});
      check((await statusText(first)).includes('FLINK.BLD'), `tabs: the first tab is not told that FLINK.BLD was saved again: "${await statusText(first)}"`);
      const seen = await readPageFile(first, '/c/FLINK.BLD');
      check(seen && later && seen.equals(later), 'tabs: the first tab does not see the later save');
      await goto(first, url);
      const kept = await readPageFile(first, '/c/FLINK.BLD');
      check(kept && later && kept.equals(later), 'tabs: after a reload the later save is not on C:');
    },


    // The hardcopies survive a reload.
    printer: async (context) => {
      const tab = await openTab(context, url);
      await play(tab, printOnce, null, 'printer');
      const printed = await readPageFile(tab, '/printer/ORBITA.PRN');
      await goto(tab, url);
      const kept = await readPageFile(tab, '/printer/ORBITA.PRN');
      check(printed && printed.length > 0, 'printer: nothing printed');
      check(printed && kept && kept.equals(printed), 'printer: the printer file is gone after a reload');
    },

    // After a bar button the keys go to the program: Enter does not press the button again.
    focus: async (context) => {
      const tab = await openTab(context, url);
      await (await tab.page.$('#upload')).uploadFile(scriptPath('e2e/fixtures/density.bld'));
      await tab.page.waitForFunction(() => document.getElementById('drive-files').value !== '', { timeout: 10000 });
      await tab.page.evaluate(() => {
        window.downloads = 0;
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () { window.downloads++; return click.call(this); };
      });
      // The download last: Enter on its button would download again.
      for (const button of ['screenshot', 'download-file']) {
        await tab.page.click(`#${button}`);
        const focused = await tab.page.evaluate(() => document.activeElement.id);
        check(focused === 'screen', `focus: after ${button} the keys go to ${focused || 'nothing'}`);
      }
      await tab.page.waitForFunction(() => window.downloads === 2, { timeout: 5000 }).catch(() => {});
      const waits = await tab.page.evaluate(() => Module.orbitaPage.waitsAtInput);
      await pressKey(tab.page, tab.cdp, keyEventOf('Enter'));
      await settle(tab.page);
      const after = await tab.page.evaluate(() => [Module.orbitaPage.waitsAtInput, window.downloads]);
      check(after[0] !== waits, 'focus: Enter after a bar button does not reach the program');
      check(after[1] === 2, `focus: ${after[1]} downloads from two clicks and an Enter`);
      // The title screen went on to the main menu.
      const menu = await compareCanvas(tab.page, '/native/tabs/snaps1/title.png');
      check(menu.error, 'focus: the program still shows its title after Enter');
    },
  };

  for (const refusal of refusals) {
    if (refusal.only && refusal.only !== product) continue;
    cases[refusal.case] = async (context) => {
      const label = `${refusal.case}: ${refusal.name}`;
      const tab = await openTab(context, url);
      if (refusal.setUp) await refusal.setUp(tab);
      // A file on C: before: an upload through the bar.
      await (await tab.page.$('#upload')).uploadFile(scriptPath('e2e/fixtures/density.bld'));
      await tab.page.waitForFunction(() => FS.analyzePath('/c/density.bld').exists, { timeout: 10000 });
      const uploaded = await readPageFile(tab, '/c/density.bld');
      await refusal.refuse(tab);
      await play(tab, notStored, (snap) => `/native/full/snaps0/${snap}.png`, label);
      const status = await statusText(tab);
      check(status.includes('VOLL.BLD') && status.includes(refusal.reason), `${label}: the bar says "${status}"`);
      await goto(tab, url);
      check(!(await readPageFile(tab, '/c/VOLL.BLD')), `${label}: VOLL.BLD is on C: after all`);
      const kept = await readPageFile(tab, '/c/density.bld');
      check(kept && kept.equals(uploaded), `${label}: the file stored before is gone`);
    };
  }

  const names = chosen.length > 0 ? chosen : Object.keys(cases);
  const launched = await launchBrowser(product);
  const { browser } = launched;
  try {
    for (const name of names) {
      if (!cases[name]) throw new Error(`no storage case ${name}`);
      const started = Date.now();
      const context = await browser.createBrowserContext();
      try {
        await cases[name](context);
      } catch (error) {
        failures.push(`${name}: ${debug ? error.stack : error.message}`);
      }
      await context.close().catch(() => {});
      console.log(`storage (${product}): ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    }
  } finally {
    await closeBrowser(launched);
    server.close();
    rmSync(work, { recursive: true, force: true });
  }
  exitOnFailures(failures, `storage (${product})`);
  console.log(`storage (${product}): every case holds`);
}

await main();
