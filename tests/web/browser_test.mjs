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
import { inflateSync } from 'node:zlib';
import { serve } from '../../web/serve.mjs';
import {
  closeBrowser, compareCanvas, debug, exitOnFailures, launchBrowser, pageQuery, parseScript, playScript,
  pointerStart, runNatively, scriptPath,
} from './harness.mjs';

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
  const launched = await launchBrowser();
  const { browser } = launched;
  const failures = [];
  try {
    for (const name of names) {
      const run = runs[name];
      if (!run) throw new Error(`no browser run ${name}`);
      const runWork = join(work, name);
      const nativeDrive = runNatively(nativeProgram, run, runWork, uploads[name]);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      page.on('pageerror', (error) => failures.push(`${name}: page error: ${debug ? error.stack : error.message}`));
      if (debug) page.on('console', (message) => console.log(`${name}: console: ${message.text()}`));
      const started = Date.now();
      for (const [index, scriptName] of run.entries()) {
        const script = parseScript(scriptPath(scriptName));
        // A later script of the run starts in the page loaded again, which finds what the earlier
        // ones saved: a save is over once it is stored.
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
        // Directories the script wants on drive C:, made before the program looks, once the page
        // has laid out the drive from its storage (which it does after the load event).
        if (script.mkdir.length > 0)
          await page.waitForFunction(() => typeof FS !== 'undefined' && FS.analyzePath('/c').exists);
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
    await closeBrowser(launched);
    server.close();
    rmSync(work, { recursive: true, force: true });
  }
  exitOnFailures(failures, 'browser');
  console.log(`browser: ${names.length} run(s), every snapshot as the native one`);
}

await main();
