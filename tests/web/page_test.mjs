// The page around the program in Debian's chromium, headless: how the view scales the PC's
// screen (?scale=integer keeps equal lines equal, sharp scaling blends at most one row at a seam),
// the bar's notices after F11 and PrtSc, and the row of keys on a touch screen.
//
//   node page_test.mjs SITE_DIR
import { serve } from '../../web/serve.mjs';
import { closeBrowser, eventTimeoutMs, exitOnFailures, launchBrowser, settle } from './harness.mjs';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node page_test.mjs SITE_DIR');
  process.exit(2);
}
const failures = [];

async function openPage(browser, origin, query, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (error) => failures.push(`${query}: page error: ${error.message}`));
  await page.setViewport(viewport);
  await page.goto(`${origin}/?${query}`);
  await settle(page);
  return { context, page };
}

// A 640 x 350 screen, black, with five one-pixel lines across (rows 100 to 140, left half) and
// five down (columns 400 to 440, rows 200 to 340), put on the page as the program would.
async function showLinePattern(page) {
  await page.evaluate(() => {
    const width = 640, height = 350;
    const rgba = new Uint8Array(width * height * 4);
    for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
    const white = (x, y) => rgba.fill(255, (y * width + x) * 4, (y * width + x) * 4 + 3);
    for (let line = 0; line < 5; ++line) {
      for (let x = 0; x < 320; ++x) white(x, 100 + 10 * line);
      for (let y = 200; y < 340; ++y) white(400 + 10 * line, y);
    }
    Module.orbitaPage.present(rgba, width, height);
  });
}

// The runs of lit pixels along one column and one row of what the page shows in #pc, each as its
// length and the pixels in it that are neither black nor white: [{length, blended: [at, ...]}].
async function litRuns(page) {
  const box = await (await page.$('#pc')).boundingBox();
  const shot = await page.screenshot({ encoding: 'base64', clip: box });
  return page.evaluate(async (shot) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${shot}`)).blob());
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = scratch.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const runsAlong = (count, at) => {
      const runs = [];
      let run = null;
      for (let k = 0; k < count; ++k) {
        const i = at(k) * 4;
        const grey = Math.max(pixels[i], pixels[i + 1], pixels[i + 2]);
        if (grey === 0) { run = null; continue; }
        if (!run) runs.push(run = { length: 0, blended: [] });
        if (grey < 255 || pixels[i] !== pixels[i + 1] || pixels[i] !== pixels[i + 2]) run.blended.push(run.length);
        run.length++;
      }
      return runs;
    };
    // Through the lines across, left of the middle, and through those down, low in the picture.
    const column = Math.round(bitmap.width / 2 - 150), row = Math.round(bitmap.height * 0.78);
    return {
      across: runsAlong(bitmap.height, (y) => y * bitmap.width + column),
      down: runsAlong(bitmap.width, (x) => row * bitmap.width + x),
    };
  }, shot);
}

const describe = (runs) => runs.map((run) => run.length + (run.blended.length ? `(${run.blended.length} blended)` : '')).join(' ');

async function checkScaling(browser, origin) {
  // 1400 x 1000 leaves 1400 x 960 above the bar: 640 x 350 at 2.2 x 2.74 in a 4:3 box, or 2 x 2.
  const viewport = { width: 1400, height: 1000 };
  for (const scale of ['integer', 'sharp']) {
    const { context, page } = await openPage(browser, origin, `test&scale=${scale}`, viewport);
    await showLinePattern(page);
    const runs = await litRuns(page);
    if (process.env.ORBITA_BROWSER_DEBUG === '1') console.log(scale, describe(runs.across), '/', describe(runs.down));
    for (const [direction, found] of Object.entries(runs)) {
      const label = `?scale=${scale}, the lines ${direction}: ${describe(found)}`;
      if (found.length !== 5) { failures.push(`${label}: not five lines`); continue; }
      if (scale === 'integer') {
        if (found.some((run) => run.length !== found[0].length || run.blended.length > 0))
          failures.push(`${label}: not equally wide and unblended`);
      } else {
        // Blended pixels only at a line's two edges, at most one each.
        const edgesOnly = found.every((run) => run.blended.length <= 2 &&
          run.blended.every((at) => at === 0 || at === run.length - 1) && run.blended.length < run.length);
        if (!edgesOnly) failures.push(`${label}: blended beyond one row at a seam`);
      }
    }
    await context.close();
  }
}

// F11 names the new pace in the bar, PrtSc the screenshot's file.
async function checkNotices(browser, origin) {
  const { context, page } = await openPage(browser, origin, 'test', { width: 1000, height: 700 });
  const notice = () => page.$eval('#notice', (element) => element.textContent);
  const cdp = await page.createCDPSession();
  const f11 = { key: 'F11', code: 'F11', windowsVirtualKeyCode: 122 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...f11 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...f11 });
  // The tests run fast; F11 goes to the pace of 1990.
  await page.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: eventTimeoutMs })
    .catch(() => {});
  if ((await notice()) !== '1990') failures.push(`F11: the bar says "${await notice()}", not "1990"`);
  await page.click('#screenshot');
  await page.waitForFunction(() => document.getElementById('notice').textContent.includes('orbita_'), { timeout: 10000 })
    .catch(() => {});
  if ((await notice()) !== 'orbita_000.png gespeichert')
    failures.push(`PrtSc: the bar says "${await notice()}", not "orbita_000.png gespeichert"`);
  await cdp.detach();
  await context.close();
}

// The touch row: hidden with a mouse, shown on a touch screen, and its Enter leaves the title.
async function checkTouchRow(browser, origin) {
  const shown = (page) => page.$eval('#touch-keys', (row) => getComputedStyle(row).display !== 'none');
  {
    const { context, page } = await openPage(browser, origin, 'test', { width: 800, height: 600 });
    if (await shown(page)) failures.push('the touch row shows with a mouse');
    await context.close();
  }
  const { context, page } = await openPage(browser, origin, 'test',
    { width: 800, height: 600, hasTouch: true, isMobile: true });
  if (!(await shown(page))) failures.push('the touch row does not show on a touch screen');
  // The main menu's first line chosen: black on light grey at the middle of cell (15, 7).
  const cellColour = () => page.evaluate(() => {
    const pixel = document.getElementById('screen').getContext('2d').getImageData(15 * 9 + 4, 7 * 16 + 8, 1, 1).data;
    return [...pixel.slice(0, 3)].map((v) => v.toString(16).padStart(2, '0')).join('');
  });
  const before = await cellColour();
  await page.tap('#touch-keys button[data-key="Enter"]');
  await settle(page);
  const after = await cellColour();
  if (after !== 'aaaaaa') failures.push(`the touch row's Enter did not bring the main menu (cell 15,7 ${before}, then ${after})`);
  await context.close();
  // The yes key is the language's: J in German, Y in English.
  for (const [query, yes] of [['test', 'j'], ['test&lang=en', 'y']]) {
    const { context: languageContext, page: languagePage } = await openPage(browser, origin, query,
      { width: 800, height: 600, hasTouch: true, isMobile: true });
    const label = await languagePage.$eval(`#touch-keys button[data-key="${yes}"]`, (b) => b.textContent).catch(() => null);
    if (label !== yes.toUpperCase()) failures.push(`the touch row of ?${query} has no ${yes.toUpperCase()} key`);
    await languageContext.close();
  }
}

async function main() {
  const server = await serve({ '/': siteDir });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const launched = await launchBrowser('chromium');
  const { browser } = launched;
  try {
    for (const check of [checkScaling, checkNotices, checkTouchRow]) {
      try {
        await check(browser, origin);
      } catch (error) {
        failures.push(`${check.name}: ${error.message}`);
      }
    }
  } finally {
    await closeBrowser(launched);
    server.close();
  }
  exitOnFailures(failures, 'page');
  console.log('page: scaling, notices and the touch row as they should be');
}

await main();
