// What the browser tests share: the key scripts of tests/e2e and this folder, their native runs,
// the page driven through real key and mouse events, and its canvas against a native snapshot.
// Chromium takes its events through the DevTools protocol, Firefox through puppeteer's keyboard
// and mouse.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const e2e = resolve(here, '../e2e');

export const eventTimeoutMs = 60000;
// In the page's pixels: the middle of the canvas in the test's window of 1800 x 1400.
export const pointerStart = { x: 900, y: 680 };

// --- Key scripts ---------------------------------------------------------------------------
// A file of tests/e2e (e2e/...) or of this folder (web/...).
export function scriptPath(name) {
  return name.startsWith('e2e/') ? join(e2e, name.slice(4)) : join(here, name.slice(4));
}

export function parseScript(path) {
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
export function pageQuery(script) {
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
// uploads: [[source, name on C:]] put there first. fileSizeLimitKb, when given, is the size past
// which the program's writes fail.
export function runNatively(nativeProgram, run, work, uploads = [], fileSizeLimitKb = 0) {
  const cwd = join(work, 'c');
  mkdirSync(cwd, { recursive: true });
  for (const [source, target] of uploads) copyFileSync(scriptPath(source), join(cwd, target));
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
    const program = resolve(nativeProgram);
    if (fileSizeLimitKb > 0)
      spawnSync('sh', ['-c', `ulimit -f ${fileSizeLimitKb} && exec "$0" "$@"`, program, ...args], { cwd, env, stdio: 'ignore', timeout: 60000 });
    else spawnSync(program, args, { cwd, env, stdio: 'ignore', timeout: 60000 });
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

export function keyEventOf(name) {
  const ctrl = name.startsWith('Ctrl+');
  const event = keyEvents[ctrl ? name.slice(5) : name];
  if (!event) throw new Error(`no browser key for "${name}"`);
  return { ...event, modifiers: ctrl ? ctrlModifier : 0 };
}

export async function settle(page) {
  await page.waitForFunction(() => Module.orbitaPage.settled() || Module.orbitaPage.exitStatus !== null,
    { timeout: eventTimeoutMs, polling: 5 });
}

export const debug = process.env.ORBITA_BROWSER_DEBUG === '1';

// cdp a DevTools session (chromium) or null: then the page's keyboard takes the key.
export async function pressKey(page, cdp, event) {
  if (!cdp) {
    const ctrl = (event.modifiers || 0) & ctrlModifier;
    if (ctrl) await page.keyboard.down('Control');
    await page.keyboard.press(event.key);
    if (ctrl) await page.keyboard.up('Control');
    return;
  }
  const type = event.text ? 'keyDown' : 'rawKeyDown';
  await cdp.send('Input.dispatchKeyEvent', { type, ...event });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event, text: undefined });
}

// Differing pixels of the canvas against a PNG the page fetches: a count and the first one.
export async function compareCanvas(page, url) {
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

export async function playScript(page, cdp, script, snapUrl, failures, label) {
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
      await pressKey(page, cdp, keyEventOf(event.name));
    } else if (event.kind === 'text') {
      for (const character of event.text) {
        await pressKey(page, cdp, { key: character, text: character, unmodifiedText: character });
        await settle(page);
      }
      continue;
    } else if (event.kind === 'mouse') {
      x += event.dx;
      y += event.dy;
      if (cdp) await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
      else await page.mouse.move(x, y);
    } else if (event.kind === 'click') {
      const button = event.button;
      if (cdp) {
        await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button, clickCount: 1 });
        await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button, clickCount: 1 });
      } else {
        await page.mouse.click(x, y, { button });
      }
    }
    await settle(page);
  }
}


// Debian's chromium or firefox-esr, headless, in the tests' window size. browserPid ends it
// for good after close.
export async function launchBrowser(product = 'chromium') {
  const viewport = { width: 1800, height: 1400 };
  if (product === 'firefox') {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      product: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      defaultViewport: viewport,
      extraPrefsFirefox: { 'media.autoplay.default': 0 },
    });
    return { browser, browserPid: browser.process().pid };
  }
  const args = ['--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: viewport,
  });
  return { browser, browserPid: browser.process().pid };
}

export async function closeBrowser({ browser, browserPid }) {
  await browser.close().catch(() => {});
  try { process.kill(browserPid, 'SIGKILL'); } catch { /* already ended */ }
}

// Ends the test with its failures, if any.
export function exitOnFailures(failures, label) {
  if (failures.length === 0) return;
  console.error(failures.join('\n'));
  console.error(`${label}: ${failures.length} failure(s)`);
  process.exit(1);
}
