import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';
const server = await serve({ '/': '../../build-web/site' });
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/?test`);
const settle = () => page.waitForFunction(() => Module.orbitaPage.settled(), { polling: 1 });
await settle();
const cdp = await page.createCDPSession();
const key = async (k, t) => { await cdp.send('Input.dispatchKeyEvent', { type: t ? 'keyDown' : 'rawKeyDown', key: k, text: t }); await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: k }); };
for (const k of ['Enter', 'ArrowDown', 'Enter', 'ArrowUp']) { await key(k, k === 'Enter' ? '\r' : undefined); await settle(); }
const t0 = Date.now();
await key('Enter', '\r');
await page.waitForFunction(() => document.getElementById('screen').width === 640, { polling: 1 });
const t1 = Date.now();
await settle();
console.log('graphics after', t1 - t0, 'ms; picture done after', Date.now() - t0, 'ms');
await browser.close(); server.close();
