// The web build in Debian's chromium, headless: each run plays key scripts in the page through
// real key and mouse events and compares every snapshot, taken from the canvas, pixel for pixel
// with the same script's snapshot from the native program (headless).
//
//   node browser_test.mjs SITE_DIR NATIVE_PROGRAM [RUN...]
//
// A run is a list of key scripts played in one browser profile and one native drive C:; the page
// is reloaded between them, so that the later ones find what the earlier ones saved.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const e2e = resolve(here, '../e2e');
const [siteDir, nativeProgram, ...chosen] = process.argv.slice(2);
if (!siteDir || !nativeProgram) {
  console.error('usage: node browser_test.mjs SITE_DIR NATIVE_PROGRAM [RUN...]');
  process.exit(2);
}

// The e2e scripts that a browser can play as they stand: none that needs a fixture file in
// place of the program's data or a printer that fails. The last run types a name with umlauts and reloads the page.
const runs = {
  title_and_main_menu: ['e2e/title_and_main_menu.keys'],
  script_exhausted: ['e2e/script_exhausted.keys'],
  other_menus: ['e2e/other_menus.keys'],
  plane_menus: ['e2e/plane_menus.keys'],
  moved_window: ['e2e/moved_window.keys'],
  mouse_navigation: ['e2e/mouse_navigation.keys'],
  pictures: ['e2e/pictures.keys'],
  picture_interrupted: ['e2e/picture_interrupted.keys'],
  picture_files: ['e2e/picture_files.keys'],
  refused_name: ['e2e/refused_name.keys'],
  printing: ['e2e/printing.keys'],
  graphics_start_fails: ['e2e/graphics_start_fails.keys'],
  two_colours: ['e2e/two_colours.keys'],
  vga_and_cga: ['e2e/vga_and_cga.keys'],
  unwritable_file: ['e2e/unwritable_file.keys'],
  reload: ['web/save_under_umlaut_name.keys', 'web/load_after_reload.keys'],
  english: ['e2e/english_menus.keys', 'e2e/english_pictures.keys'],
  upload: ['web/load_after_reload.keys'],
};
// Files put on drive C: before a run: through the page's upload field, and natively by a copy.
const uploads = { upload: [['e2e/fixtures/density.bld', 'DENSITY.BLD']] };

const eventTimeoutMs = 60000;
// In the page's pixels: the middle of the canvas in the test's window of 1800 x 1400.
const pointerStart = { x: 900, y: 680 };

// --- Key scripts ---------------------------------------------------------------------------
// A file of tests/e2e (e2e/...) or of this folder (web/...).
function scriptPath(name) {
  return name.startsWith('e2e/') ? join(e2e, name.slice(4)) : join(here, name.slice(4));
}

function parseScript(path) {
  const text = readFileSync(path, 'utf8');
  const header = (key) => [...text.matchAll(new RegExp(`^# ${key}: *(.*)$`, 'gm'))].map((m) => m[1].trim());
  const parseEvent = (line) => {
    let match;
    if (line.startsWith('"')) return { kind: 'text', text: line.slice(1, -1) };
    if ((match = line.match(/^snap (\S+)$/))) return { kind: 'snap', name: match[1] };
    if ((match = line.match(/^mouse (-?\d+) (-?\d+)$/))) return { kind: 'mouse', dx: +match[1], dy: +match[2] };
    if ((match = line.match(/^click (left|right)$/))) return { kind: 'click', button: match[1] };
    if ((match = line.match(/^poll (\d+) (.*)$/))) return { kind: 'poll', count: +match[1], event: parseEvent(match[2]) };
    return { kind: 'key', name: line };
  };
  const events = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (line !== '' && !line.startsWith('#')) events.push(parseEvent(line));
  }
  return { events, env: header('env'), args: header('args'), keep: header('keep'), mkdir: header('mkdir') };
}

// The page's settings from the script's environment and arguments, as URL parameters.
function pageQuery(script) {
  const query = new URLSearchParams({ test: '' });
  for (const setting of script.env) {
    const [name, value] = setting.split('=');
    if (name === 'ORBITA_ADAPTER') query.set('adapter', value);
    else if (name === 'ORBITA_MOUSE') query.set('mouse', value);
    else if (name === 'ORBITA_LANG') query.set('lang', value);
    else if (name !== 'ORBITA_PRINTER') throw new Error(`the page has no setting for ${setting}`);
  }
  if (script.args.length > 0 && script.args[0].toUpperCase() === 'VGA') query.set('vga', '');
  return query.toString();
}

// The native run of each script, in one drive C: for the whole run; its snapshots elsewhere.
function runNatively(run, work) {
  const cwd = join(work, 'c');
  mkdirSync(cwd, { recursive: true });
  for (const [source, target] of uploads[basename(work)] || []) copyFileSync(scriptPath(source), join(cwd, target));
  run.forEach((name, index) => {
    const script = parseScript(scriptPath(name));
    for (const directory of script.mkdir) mkdirSync(join(cwd, directory), { recursive: true });
    const snaps = join(work, `snaps${index}`);
    mkdirSync(snaps, { recursive: true });
    const env = { ...process.env, ORBITA_DISPLAY: 'headless', ORBITA_KEYS: scriptPath(name), ORBITA_SNAPSHOTS: snaps };
    for (const unset of ['ORBITA_ADAPTER', 'ORBITA_PRINTER', 'ORBITA_DRIVES', 'ORBITA_MOUSE', 'ORBITA_LANG']) delete env[unset];
    for (const setting of script.env) {
      const at = setting.indexOf('=');
      env[setting.slice(0, at)] = setting.slice(at + 1);
    }
    const args = script.args.length > 0 ? script.args[0].split(/\s+/) : [];
    spawnSync(resolve(nativeProgram), args, { cwd, env, stdio: 'ignore', timeout: 60000 });
  });
  return cwd;
}

// --- The browser side ----------------------------------------------------------------------
// CDP key events for the script's key names; the text ones carry their text, as typing does.
const keyEvents = {
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Esc: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
  Tab: { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 },
  Backspace: { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 },
  Up: { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 },
  Down: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 },
  Left: { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37 },
  Right: { key: 'ArrowRight', code: 'ArrowRight', windowsVirtualKeyCode: 39 },
  Home: { key: 'Home', code: 'Home', windowsVirtualKeyCode: 36 },
  End: { key: 'End', code: 'End', windowsVirtualKeyCode: 35 },
  PgUp: { key: 'PageUp', code: 'PageUp', windowsVirtualKeyCode: 33 },
  PgDn: { key: 'PageDown', code: 'PageDown', windowsVirtualKeyCode: 34 },
  Ins: { key: 'Insert', code: 'Insert', windowsVirtualKeyCode: 45 },
  Del: { key: 'Delete', code: 'Delete', windowsVirtualKeyCode: 46 },
};
for (let f = 1; f <= 10; ++f) keyEvents[`F${f}`] = { key: `F${f}`, code: `F${f}`, windowsVirtualKeyCode: 111 + f };
const ctrlModifier = 2;

function keyEventOf(name) {
  const ctrl = name.startsWith('Ctrl+');
  const event = keyEvents[ctrl ? name.slice(5) : name];
  if (!event) throw new Error(`no browser key for "${name}"`);
  return { ...event, modifiers: ctrl ? ctrlModifier : 0 };
}

async function settle(page) {
  await page.waitForFunction(() => Module.orbitaPage.settled() || Module.orbitaPage.exitStatus !== null,
    { timeout: eventTimeoutMs, polling: 5 });
}

const debug = process.env.ORBITA_BROWSER_DEBUG === '1';

async function pressKey(cdp, event) {
  const type = event.text ? 'keyDown' : 'rawKeyDown';
  await cdp.send('Input.dispatchKeyEvent', { type, ...event });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event, text: undefined });
}

// Differing pixels of the canvas against a PNG the page fetches: a count and the first one.
async function compareCanvas(page, url) {
  return page.evaluate(async (url) => {
    const response = await fetch(url);
    if (!response.ok) return { error: `no native snapshot ${url}` };
    const bitmap = await createImageBitmap(await response.blob(), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = document.getElementById('screen');
    if (canvas.width !== bitmap.width || canvas.height !== bitmap.height)
      return { error: `canvas ${canvas.width}x${canvas.height}, native ${bitmap.width}x${bitmap.height}` };
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const scratchContext = scratch.getContext('2d');
    scratchContext.drawImage(bitmap, 0, 0);
    const want = scratchContext.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2]) continue;
      if (differing++ === 0) {
        const hex = (a, at) => [a[at], a[at + 1], a[at + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
        first = `(${(i / 4) % canvas.width}, ${Math.floor(i / 4 / canvas.width)}) is ${hex(got, i)}, native ${hex(want, i)}`;
      }
    }
    return differing === 0 ? {} : { error: `${differing} pixels differ, first ${first}` };
  }, url);
}

async function playScript(page, cdp, script, snapUrl, failures, label) {
  await settle(page);
  let { x, y } = pointerStart;
  const box = await (await page.$('#screen')).boundingBox();
  if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height)
    throw new Error('the pointer does not start over the canvas');
  const exited = () => page.evaluate(() => Module.orbitaPage.exitStatus !== null);
  for (const event of script.events) {
    if (debug) console.log(label, JSON.stringify(event));
    if (event.kind === 'snap') {
      const result = await compareCanvas(page, snapUrl(event.name));
      if (result.error) failures.push(`${label}: snapshot ${event.name}: ${result.error}`);
      continue;
    }
    if (await exited()) {
      failures.push(`${label}: the program ended before the script did`);
      return;
    }
    if (event.kind === 'poll') {
      // The page sends the key at the N-th key test from here on: in the tests every key test
      // yields to the browser, and the page counts the yields.
      const init = event.event.kind === 'key' ? keyEventOf(event.event.name) : { key: event.event.text };
      await page.evaluate((count, key) => {
        let left = count;
        Module.orbitaPage.onYield = () => {
          if (--left > 0) return;
          Module.orbitaPage.onYield = null;
          document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
        };
      }, event.count, init.key);
      continue;
    }
    if (event.kind === 'key') {
      await pressKey(cdp, keyEventOf(event.name));
    } else if (event.kind === 'text') {
      for (const character of event.text) {
        await pressKey(cdp, { key: character, text: character, unmodifiedText: character });
        await settle(page);
      }
      continue;
    } else if (event.kind === 'mouse') {
      x += event.dx;
      y += event.dy;
      await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    } else if (event.kind === 'click') {
      const button = event.button;
      await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button, clickCount: 1 });
      await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button, clickCount: 1 });
    }
    await settle(page);
  }
}

// --- Rendered hardcopies -------------------------------------------------------------------
// A PNG's size, pixels per metre and ink (a set bit where a sample is black), from a grey
// one-bit file as the page and orbita-printer write them.
function decodeInkPng(bytes) {
  let at = 8;
  let width = 0, height = 0, perMetre = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 1 || body[9] !== 0 || body[12] !== 0) throw new Error('not a grey one-bit PNG');
    }
    if (type === 'pHYs' && body[8] === 1) perMetre = body.readUInt32BE(0);
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const filtered = inflateSync(Buffer.concat(data));
  const rowBytes = (width + 7) >> 3;
  const ink = Buffer.alloc(rowBytes * height);
  let previous = Buffer.alloc(rowBytes);
  for (let y = 0; y < height; ++y) {
    const filter = filtered[y * (rowBytes + 1)];
    const row = Buffer.from(filtered.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1)));
    for (let k = 0; k < rowBytes; ++k) {
      const left = k > 0 ? row[k - 1] : 0, up = previous[k], upLeft = k > 0 ? previous[k - 1] : 0;
      const paeth = () => {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      };
      const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      row[k] = (row[k] + predicted) & 0xff;
    }
    previous = row;
    for (let k = 0; k < rowBytes; ++k) ink[y * rowBytes + k] = ~row[k] & 0xff;
    // The padding past the last pixel is no ink.
    if (width % 8 !== 0) ink[y * rowBytes + rowBytes - 1] &= (0xff << (8 - width % 8)) & 0xff;
  }
  return { width, height, perMetre, ink };
}

function pdfPageSizes(path) {
  const info = spawnSync('pdfinfo', ['-f', '1', '-l', '999', path], { encoding: 'utf8' });
  if (info.status !== 0) return { error: `pdfinfo: ${info.stderr.trim()}` };
  return { sizes: [...info.stdout.matchAll(/^Page +\d+ size: *(.*)$/gm)].map((m) => m[1].trim()) };
}

// The page's rendered hardcopies of its printer file against what the native orbita-printer
// makes of the same bytes: each PNG sheet of the same size, dpi and dots, and a PDF that poppler
// opens with the native one's pages, drawn alike.
async function checkRenderedHardcopies(page, work, failures, label) {
  const { printed, files, offered } = await page.evaluate(async () => {
    Module.orbitaPage.listDriveFiles();
    const files = await Module.orbitaPage.printerRendered;
    const base64 = (bytes) => {
      let text = '';
      for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      return btoa(text);
    };
    return {
      printed: base64(FS.readFile('/printer/ORBITA.PRN')),
      files: files.map((file) => ({ name: file.name, type: file.type, bytes: base64(file.bytes) })),
      offered: [...document.querySelectorAll('#printer-rendered button')].map((button) => button.textContent),
    };
  });
  const dir = join(work, 'rendered');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'printed.prn'), Buffer.from(printed, 'base64'));
  const printer = join(dirname(resolve(nativeProgram)), 'orbita-printer');
  for (const output of ['native.png', 'native.pdf']) {
    const run = spawnSync(printer, ['printed.prn', '-o', output], { cwd: dir, encoding: 'utf8' });
    if (run.status !== 0) failures.push(`${label}: orbita-printer -o ${output}: ${run.stderr.trim()}`);
  }
  const nativePngs = readdirSync(dir).filter((file) => /^native-\d+\.png$/.test(file)).sort();
  const names = files.map((file) => file.name);
  const wanted = ['ORBITA.pdf', ...nativePngs.map((_, i) => `ORBITA-${i + 1}.png`)];
  if (nativePngs.length === 0) failures.push(`${label}: orbita-printer printed no sheet`);
  if (names.join(' ') !== wanted.join(' ')) failures.push(`${label}: the page renders ${names.join(' ')}, not ${wanted.join(' ')}`);
  if (offered.join(' ') !== names.join(' ')) failures.push(`${label}: the page offers ${offered.join(' ')}, not ${names.join(' ')}`);
  for (const file of files) {
    const bytes = Buffer.from(file.bytes, 'base64');
    writeFileSync(join(dir, file.name), bytes);
    const number = file.name.match(/^ORBITA-(\d+)\.png$/);
    if (!number) continue;
    const native = join(dir, `native-${number[1]}.png`);
    if (!existsSync(native)) continue;
    const got = decodeInkPng(bytes), want = decodeInkPng(readFileSync(native));
    const describe = (png) => `${png.width}x${png.height} at ${png.perMetre} pixels/m`;
    if (describe(got) !== describe(want)) failures.push(`${label}: ${file.name} is ${describe(got)}, native ${describe(want)}`);
    else if (!got.ink.equals(want.ink)) failures.push(`${label}: ${file.name} has other dots than the native sheet`);
  }
  const pdf = pdfPageSizes(join(dir, 'ORBITA.pdf')), nativePdf = pdfPageSizes(join(dir, 'native.pdf'));
  if (pdf.error || nativePdf.error) failures.push(`${label}: ${pdf.error || nativePdf.error}`);
  else if (pdf.sizes.join(', ') !== nativePdf.sizes.join(', '))
    failures.push(`${label}: the PDF's pages are ${pdf.sizes.join(', ')}, native ${nativePdf.sizes.join(', ')}`);
  else if (!pdf.sizes.every((size) => size.endsWith('(A4)'))) failures.push(`${label}: the PDF's pages are not A4: ${pdf.sizes}`);
  // Drawn by poppler as grey pictures at a low resolution, both PDFs come out alike.
  for (const [pdfName, prefix] of [['ORBITA.pdf', 'page'], ['native.pdf', 'native-page']]) {
    const run = spawnSync('pdftoppm', ['-r', '50', '-gray', pdfName, prefix], { cwd: dir, encoding: 'utf8' });
    if (run.status !== 0) failures.push(`${label}: pdftoppm ${pdfName}: ${run.stderr.trim()}`);
  }
  for (const drawn of readdirSync(dir).filter((file) => /^page-\d+\.pgm$/.test(file))) {
    const got = readFileSync(join(dir, drawn)), want = readFileSync(join(dir, `native-${drawn}`));
    if (!got.equals(want)) failures.push(`${label}: ${drawn} of the PDF is drawn otherwise than the native one's`);
  }
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'orbita-web-'));
  const names = chosen.length > 0 ? chosen : Object.keys(runs);
  const server = await serve({ '/': siteDir, '/native/': work });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const launchArgs = ['--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) launchArgs.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: launchArgs,
    defaultViewport: { width: 1800, height: 1400 },
  });
  const browserPid = browser.process().pid;
  const failures = [];
  try {
    for (const name of names) {
      const run = runs[name];
      if (!run) throw new Error(`no browser run ${name}`);
      const runWork = join(work, name);
      const nativeDrive = runNatively(run, runWork);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      page.on('pageerror', (error) => failures.push(`${name}: page error: ${debug ? error.stack : error.message}`));
      if (debug) page.on('console', (message) => console.log(`${name}: console: ${message.text()}`));
      const started = Date.now();
      for (const [index, scriptName] of run.entries()) {
        const script = parseScript(scriptPath(scriptName));
        // A later script of the run starts after drive C: is stored: a reload of the page.
        if (index > 0) await page.evaluate(() => Module.orbitaPage.syncDrive());
        await page.goto(`${origin}/?${pageQuery(script)}`);
        // The first pointer event of a page moves by nothing: it puts the pointer where the
        // script's motions are counted from.
        await page.mouse.move(pointerStart.x, pointerStart.y);
        await page.bringToFront();
        if (index === 0) {
          for (const [source, target] of uploads[name] || []) {
            const staged = join(runWork, target);
            copyFileSync(scriptPath(source), staged);
            await (await page.$('#upload')).uploadFile(staged);
            await page.waitForFunction((path) => FS.analyzePath(path).exists, {}, `/c/${target}`);
          }
        }
        // Directories the script wants on drive C:, made before the program looks.
        for (const directory of script.mkdir) await page.evaluate((path) => FS.mkdir(path), `/c/${directory}`);
        const cdp = await page.createCDPSession();
        const label = `${name}/${basename(scriptName, '.keys')}`;
        const snapUrl = (snap) => `/native/${name}/snaps${index}/${snap}.png`;
        await playScript(page, cdp, script, snapUrl, failures, label);
        // The native program's last snapshot, when the script ran out.
        if (existsSync(join(runWork, `snaps${index}`, 'end.png'))) {
          const result = await compareCanvas(page, snapUrl('end'));
          if (result.error) failures.push(`${label}: snapshot end: ${result.error}`);
        }
        // Files the program kept on drive C: are the native ones byte for byte.
        const printerSetting = script.env.find((setting) => setting.startsWith('ORBITA_PRINTER='));
        for (const kept of script.keep) {
          const native = join(nativeDrive, kept);
          // The page's printer file stands for the native one.
          const printed = printerSetting === `ORBITA_PRINTER=${kept}`;
          const inBrowser = await page.evaluate((path) => {
            try { return Array.from(FS.readFile(path)); } catch { return null; }
          }, printed ? '/printer/ORBITA.PRN' : `/c/${kept}`);
          if (!existsSync(native)) continue;
          if (!inBrowser) failures.push(`${label}: the page left no ${kept} on drive C:`);
          else if (!Buffer.from(inBrowser).equals(readFileSync(native)))
            failures.push(`${label}: ${kept} on drive C: differs from the native one`);
        }
        await cdp.detach();
      }
      if (name === 'printing') await checkRenderedHardcopies(page, runWork, failures, name);
      if (name === 'english') {
        // The bar speaks the program's language, up to the status line after the program's end.
        const bar = await page.evaluate(() => [
          document.documentElement.lang, document.getElementById('upload').parentElement.textContent,
          ...['download-file', 'screenshot', 'full-screen', 'download-printer', 'status']
            .map((id) => document.getElementById(id).textContent)].join(' | '));
        const expected = /^en \| Load picture to C: \| Download \| Screenshot \| Full screen \| Printer file \(\d+ bytes\) \| Program ended$/;
        if (!expected.test(bar)) failures.push(`${name}: the bar reads "${bar}", not ${expected}`);
      }
      if (name === 'title_and_main_menu') {
        // PrtSc gives the screen at 4:3.
        const size = await page.evaluate(async () => {
          const shot = await createImageBitmap(await Module.orbitaPage.screenshotBlob());
          return `${shot.width}x${shot.height}`;
        });
        if (size !== '1280x960') failures.push(`${name}: the PrtSc screenshot is ${size}, not 1280x960`);
      }
      console.log(`browser: ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      await context.close();
    }
  } finally {
    await browser.close().catch(() => {});
    try { process.kill(browserPid, 'SIGKILL'); } catch { /* already ended */ }
    server.close();
    rmSync(work, { recursive: true, force: true });
  }
  if (failures.length > 0) {
    console.error(failures.join('\n'));
    console.error(`browser: ${failures.length} failure(s)`);
    process.exit(1);
  }
  console.log(`browser: ${names.length} run(s), every snapshot as the native one`);
}

await main();
