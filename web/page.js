// The page around the program: the canvas it draws into and the view that shows it scaled, its
// keys and mouse, the bell, drive C: in the browser's storage (IndexedDB), the printer file, the
// bar below the PC's screen, and the row of keys for touch screens.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  // The PC's screen pixel for pixel; it lies invisible over the view and takes the mouse.
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const view = document.getElementById('view');
  const viewContext = view.getContext('2d', { alpha: false });
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');
  const driveFiles = document.getElementById('drive-files');
  const printerButton = document.getElementById('download-printer');
  const printerRendered = document.getElementById('printer-rendered');

  const driveDir = '/c';
  const printerFile = '/printer/ORBITA.PRN';

  // The bar's texts in the page's languages; ?lang=en runs the program in English too.
  const barTexts = {
    de: {
      upload: 'Bild nach C: laden', driveFiles: 'Dateien auf C:', download: 'Herunterladen',
      screenshot: 'Bildschirmfoto', fullScreen: 'Vollbild', printer: 'Druckerdatei', bytes: 'Bytes',
      loading: 'Lädt …', ended: 'Programm beendet', status: 'Status', error: 'Fehler',
      screenshotSaved: (name) => `${name} gespeichert`, touchText: 'Text', touchSend: 'Senden', yes: 'J',
      notStored: (name, why) => `${name} nicht gespeichert: ${why}`,
      storageFull: 'der Speicher des Browsers ist voll',
      storageSilent: 'der Speicher des Browsers antwortet nicht',
      storageRefused: 'der Browser verweigert den Speicher',
      storageFailed: (reason) => `Fehler ${reason}`,
      notLoaded: (why) => `Laufwerk C: nicht gelesen: ${why}`,
      replacedElsewhere: (name) => `${name} wurde in einem anderen Tab neu gespeichert`,
    },
    en: {
      upload: 'Load picture to C:', driveFiles: 'Files on C:', download: 'Download',
      screenshot: 'Screenshot', fullScreen: 'Full screen', printer: 'Printer file', bytes: 'bytes',
      loading: 'Loading …', ended: 'Program ended', status: 'status', error: 'Error',
      screenshotSaved: (name) => `${name} saved`, touchText: 'Text', touchSend: 'Send', yes: 'Y',
      notStored: (name, why) => `${name} not saved: ${why}`,
      storageFull: 'the browser\'s storage is full',
      storageSilent: 'the browser\'s storage does not answer',
      storageRefused: 'the browser refuses its storage',
      storageFailed: (reason) => `error ${reason}`,
      notLoaded: (why) => `drive C: not read: ${why}`,
      replacedElsewhere: (name) => `${name} was saved anew in another tab`,
    },
  };
  const language = params.get('lang') === 'en' ? 'en' : 'de';
  const bar = barTexts[language];
  document.documentElement.lang = language;
  document.getElementById('upload').parentElement.firstChild.textContent = bar.upload;
  driveFiles.title = bar.driveFiles;
  document.getElementById('download-file').textContent = bar.download;
  document.getElementById('screenshot').textContent = bar.screenshot;
  document.getElementById('full-screen').textContent = bar.fullScreen;
  printerButton.textContent = bar.printer;
  status.textContent = bar.loading;

  // URL parameters for the settings: ?adapter=EGA, ?vga, ?mouse=none, ?pace=fast, ?lang=en,
  // ?scale=integer; ?test for the browser tests, which draw at full speed.
  const environment = {
    ORBITA_DRIVES: 'C=' + driveDir,
    ORBITA_PRINTER: printerFile,
    ORBITA_FONT_DIR: '/fonts',
  };
  if (params.has('adapter')) environment.ORBITA_ADAPTER = params.get('adapter');
  if (params.has('mouse')) environment.ORBITA_MOUSE = params.get('mouse');
  if (params.has('pace')) environment.ORBITA_PACE = params.get('pace');
  if (params.has('lang')) environment.ORBITA_LANG = params.get('lang');
  if (params.has('test')) {
    environment.ORBITA_WEB_TEST = '1';
    environment.ORBITA_PACE = 'fast';
  }
  const programArguments = params.has('vga') ? ['VGA'] : [];
  // As ORBITA_SCALE in the window: sharp by default, integer on request.
  const integerScaling = params.get('scale') === 'integer';
  if (params.has('scale') && !['sharp', 'integer'].includes(params.get('scale')))
    console.warn('?scale= must be sharp or integer; the screen is scaled sharp');

  function download(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // --- Drive C: and the printer file in IndexedDB ---------------------------------------------
  // Each file is one record, stored in a transaction of its own when the program has written it
  // (a save waits for it), so that a reload loses nothing and tabs of the page never write over
  // each other's files. The records are laid out as emscripten's IDBFS laid them out, so that what
  // was stored before is found: database '/c', key the path, {timestamp, mode, contents}.
  const databaseVersion = 21;
  const fileStoreName = 'FILE_DATA';
  // A store that takes longer counts as failed.
  const storeTimeoutMs = 4000;
  const regularFileMode = 0o100666;
  const tab = Math.random().toString(36).slice(2) + Date.now().toString(36);
  // The record's timestamp (ms) each path's copy here comes from.
  const knownStamps = new Map();
  // Files this tab saved, whose replacement by another tab is reported in the bar.
  const savedHere = new Set();
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('orbita-drive') : null;
  let database = null;
  let databaseError = null;

  function isStored(path) {
    return path.startsWith(driveDir + '/') || path === printerFile;
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      setTimeout(() => reject(new DOMException('the database did not open', 'TimeoutError')), storeTimeoutMs);
      const request = indexedDB.open(driveDir, databaseVersion);
      request.onupgradeneeded = () => {
        const files = request.result.objectStoreNames.contains(fileStoreName)
          ? request.transaction.objectStore(fileStoreName)
          : request.result.createObjectStore(fileStoreName);
        if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new DOMException('the database is blocked', 'TimeoutError'));
    });
  }

  // Runs work(files, fail) in one transaction and resolves, once the transaction has completed,
  // with what work returned; a transaction that fails, is failed with an error from a request's
  // handler, or takes too long rejects and is aborted.
  function transaction(mode, work) {
    return new Promise((resolve, reject) => {
      if (!database) { reject(databaseError || new DOMException('no database', 'InvalidStateError')); return; }
      const started = database.transaction(fileStoreName, mode);
      const timer = setTimeout(() => {
        try { started.abort(); } catch (error) { /* already ended */ }
        reject(new DOMException('the store did not complete', 'TimeoutError'));
      }, storeTimeoutMs);
      let result;
      let failure = null;
      const fail = (error) => {
        failure = error;
        try { started.abort(); } catch (ignored) { /* already ended */ }
      };
      started.oncomplete = () => { clearTimeout(timer); resolve(result); };
      started.onabort = () => {
        clearTimeout(timer);
        reject(failure || started.error || new DOMException('aborted', 'AbortError'));
      };
      try {
        result = work(started.objectStore(fileStoreName), fail);
      } catch (error) {
        clearTimeout(timer);
        try { started.abort(); } catch (ignored) { /* already ended */ }
        reject(error);
      }
    });
  }

  function makeParents(path) {
    let at = 0;
    while ((at = path.indexOf('/', at + 1)) > 0) {
      const parent = path.slice(0, at);
      if (!FS.analyzePath(parent).exists) FS.mkdir(parent);
    }
  }

  // Puts a stored record into this tab's copy: a file, a directory, or none (gone).
  function applyRecord(path, record) {
    if (!record) {
      const found = FS.analyzePath(path);
      if (found.exists && FS.isFile(found.object.mode)) FS.unlink(path);
      knownStamps.delete(path);
      return;
    }
    const stamp = record.timestamp.getTime();
    if (knownStamps.get(path) === stamp) return;
    makeParents(path);
    if (!record.contents) {
      if (!FS.analyzePath(path).exists) FS.mkdir(path);
    } else {
      FS.writeFile(path, record.contents);
      try { FS.chmod(path, record.mode); } catch (error) { /* the mode stays the default */ }
      FS.utime(path, stamp, stamp);
      if (savedHere.has(path) && record.tab !== tab) {
        savedHere.delete(path);
        storageMessage(bar.replacedElsewhere(basename(path)));
      }
    }
    knownStamps.set(path, stamp);
  }

  // The whole drive and the printer file as stored, once before the program starts.
  async function loadStoredFiles() {
    database = await openDatabase();
    const records = new Map();
    await transaction('readonly', (files) => {
      files.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        if (isStored(cursor.key)) records.set(cursor.key, cursor.value);
        cursor.continue();
      };
    });
    // Parents sort before what they hold.
    for (const path of [...records.keys()].sort()) applyRecord(path, records.get(path));
  }

  // Reads again what other tabs stored or removed since this tab last looked: the stamps alone
  // through the timestamp index, then the records that changed.
  async function refreshStoredFiles(paths) {
    let changed = paths;
    if (!changed) {
      const stamps = new Map();
      await transaction('readonly', (files) => {
        files.index('timestamp').openKeyCursor().onsuccess = (event) => {
          const cursor = event.target.result;
          if (!cursor) return;
          if (isStored(cursor.primaryKey)) stamps.set(cursor.primaryKey, cursor.key.getTime());
          cursor.continue();
        };
      });
      changed = [...stamps.keys()].filter((path) => knownStamps.get(path) !== stamps.get(path));
      for (const path of knownStamps.keys()) if (!stamps.has(path)) changed.push(path);
    }
    if (changed.length === 0) return;
    changed = [...new Set(changed)].sort();
    const requests = await transaction('readonly', (files) => changed.map((path) => files.get(path)));
    changed.forEach((path, index) => applyRecord(path, requests[index].result));
    listDriveFiles();
  }

  // Stores one file's bytes under its path: the later of two tabs' saves wins, stamped after the
  // record it replaces, and the other tabs are told.
  async function storeBytes(path, bytes, mode) {
    let stamp = Date.now();
    await transaction('readwrite', (files, fail) => {
      files.get(path).onsuccess = (event) => {
        const old = event.target.result;
        if (old && old.timestamp.getTime() >= stamp) stamp = old.timestamp.getTime() + 1;
        try {
          files.put({ timestamp: new Date(stamp), mode: mode, contents: bytes, tab: tab }, path);
        } catch (error) {
          fail(error);
        }
      };
    });
    knownStamps.set(path, stamp);
    if (path !== printerFile) savedHere.add(path);
    if (channel) channel.postMessage({ path: path });
  }

  function storeFailed(path, error) {
    console.warn(`${path} was not stored:`, error);
    const name = error && error.name;
    const why = name === 'QuotaExceededError' ? bar.storageFull
      : name === 'TimeoutError' ? bar.storageSilent
      : name === 'InvalidStateError' || name === 'SecurityError' || name === 'UnknownError' ? bar.storageRefused
      : bar.storageFailed(name || String(error));
    storageMessage(bar.notStored(basename(path), why));
  }

  // The program's file layer, for a file it has written to `written` and is about to give its
  // place at `path`: true once the bytes are stored, false when they could not be.
  async function storeFile(written, path) {
    if (!isStored(path)) return true;
    try {
      await storeBytes(path, FS.readFile(written), FS.stat(written).mode);
      return true;
    } catch (error) {
      storeFailed(path, error);
      return false;
    }
  }

  async function refreshDirectory(directory) {
    if (directory !== driveDir && !directory.startsWith(driveDir + '/')) return;
    try {
      await refreshStoredFiles(null);
    } catch (error) {
      console.warn('drive C: could not be read again:', error);
    }
  }

  if (channel) {
    channel.onmessage = (event) => {
      const path = event.data && event.data.path;
      if (typeof path !== 'string' || !isStored(path)) return;
      refreshStoredFiles([path]).catch((error) => console.warn(`${path} could not be read:`, error));
    };
  }

  function basename(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  // The storage's messages stay in the bar until the next one.
  function storageMessage(text) {
    status.textContent = text;
  }

  let listedNames = '';
  function listDriveFiles() {
    const names = FS.readdir(driveDir).filter((name) => FS.isFile(FS.stat(driveDir + '/' + name).mode));
    names.sort();
    if (names.join('/') !== listedNames) {
      const chosen = driveFiles.value;
      listedNames = names.join('/');
      driveFiles.replaceChildren(...names.map((name) => new Option(name, name, false, name === chosen)));
    }
    updatePrinter();
  }

  // --- The printer file ----------------------------------------------------------------------
  // The printer file's sheets as the printer emulator inks them (printer_emulator/web_pages.cpp):
  // {widthPx, heightPx, dpi, widthTenthMm, heightTenthMm, rows}, the rows one bit a pixel from
  // the most significant, each padded to whole bytes, a set bit ink. Null without the memory.
  function printedSheets(bytes) {
    const input = Module._malloc(bytes.length);
    if (!input) return null;
    Module.HEAPU8.set(bytes, input);
    const block = Module._orbita_print_printer_file(input, bytes.length);
    Module._free(input);
    if (!block) return null;
    // Taken after the call, which may have grown the memory.
    const heap = Module.HEAPU8;
    const words = new DataView(heap.buffer, block);
    const fieldsPerSheet = 5;
    const count = words.getInt32(0, true);
    let at = block + 4 * (1 + fieldsPerSheet * count);
    const sheets = [];
    for (let index = 0; index < count; ++index) {
      const field = (k) => words.getInt32(4 * (1 + fieldsPerSheet * index + k), true);
      const sheet = { widthPx: field(0), heightPx: field(1), dpi: field(2), widthTenthMm: field(3), heightTenthMm: field(4) };
      const size = ((sheet.widthPx + 7) >> 3) * sheet.heightPx;
      sheet.rows = heap.slice(at, at + size);
      at += size;
      sheets.push(sheet);
    }
    Module._free(block);
    return sheets;
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function joinBytes(parts) {
    const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) { all.set(part, at); at += part.length; }
    return all;
  }

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function pngChunk(type, data) {
    const chunk = new Uint8Array(12 + data.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) chunk[4 + i] = type.charCodeAt(i);
    chunk.set(data, 8);
    view.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
    return chunk;
  }

  // One grey bit a pixel, as orbita-printer writes a sheet: a sample of 0 is black, so a dot of
  // ink is a clear bit; the pHYs chunk carries the dpi as pixels per metre.
  async function sheetPng(sheet) {
    const rowBytes = (sheet.widthPx + 7) >> 3;
    const filtered = new Uint8Array((rowBytes + 1) * sheet.heightPx);
    for (let y = 0; y < sheet.heightPx; ++y) {
      // Each row starts with its filter, none.
      const from = y * rowBytes, to = y * (rowBytes + 1) + 1;
      for (let k = 0; k < rowBytes; ++k) filtered[to + k] = ~sheet.rows[from + k];
    }
    const header = new Uint8Array(13);
    const headerView = new DataView(header.buffer);
    headerView.setUint32(0, sheet.widthPx);
    headerView.setUint32(4, sheet.heightPx);
    header[8] = 1;  // bit depth; colour type 0 (grey), no interlace
    const perMetre = Math.floor((sheet.dpi * 10000 + 127) / 254);
    const pixelSize = new Uint8Array(9);
    const pixelSizeView = new DataView(pixelSize.buffer);
    pixelSizeView.setUint32(0, perMetre);
    pixelSizeView.setUint32(4, perMetre);
    pixelSize[8] = 1;  // the unit is the metre
    return joinBytes([
      new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      pngChunk('IHDR', header), pngChunk('pHYs', pixelSize),
      pngChunk('IDAT', await deflate(filtered)), pngChunk('IEND', new Uint8Array(0)),
    ]);
  }

  // All sheets in one PDF, each page the sheet's paper at its true size with the ink as a one-bit
  // image mask over it, the raster's top at the page's top, as orbita-printer draws it.
  async function sheetsPdf(sheets) {
    const text = new TextEncoder();
    const points = (length) => +length.toFixed(4);
    const parts = [];
    const offsets = [];
    let length = 0;
    const put = (part) => {
      const bytes = typeof part === 'string' ? text.encode(part) : part;
      parts.push(bytes);
      length += bytes.length;
    };
    const object = (number, ...body) => {
      offsets[number] = length;
      put(`${number} 0 obj\n`);
      body.forEach(put);
      put('\nendobj\n');
    };
    // Objects 1 and 2 the catalogue and the page tree; then each sheet's page, content, image.
    const pageNumber = (index) => 3 + 3 * index;
    put('%PDF-1.4\n%\xc0\xc1\xc2\xc3\n');
    object(1, '<< /Type /Catalog /Pages 2 0 R >>');
    object(2, `<< /Type /Pages /Count ${sheets.length} /Kids [${sheets.map((_, i) => `${pageNumber(i)} 0 R`).join(' ')}] >>`);
    for (const [index, sheet] of sheets.entries()) {
      const number = pageNumber(index);
      const widthPt = points(sheet.widthTenthMm * 72 / 254), heightPt = points(sheet.heightTenthMm * 72 / 254);
      const inkWidthPt = points(sheet.widthPx * 72 / sheet.dpi), inkHeightPt = points(sheet.heightPx * 72 / sheet.dpi);
      object(number, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${widthPt} ${heightPt}] ` +
        `/Resources << /XObject << /Ink ${number + 2} 0 R >> >> /Contents ${number + 1} 0 R >>`);
      const content = `q 0 g ${inkWidthPt} 0 0 ${inkHeightPt} 0 ${points(heightPt - inkHeightPt)} cm /Ink Do Q`;
      object(number + 1, `<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
      const ink = await deflate(sheet.rows);
      object(number + 2, `<< /Type /XObject /Subtype /Image /Width ${sheet.widthPx} /Height ${sheet.heightPx} ` +
        `/ImageMask true /BitsPerComponent 1 /Decode [1 0] /Filter /FlateDecode /Length ${ink.length} >>\nstream\n`,
        ink, '\nendstream');
    }
    const xref = length;
    const count = pageNumber(sheets.length);
    put(`xref\n0 ${count}\n0000000000 65535 f \n`);
    for (let number = 1; number < count; ++number) put(`${String(offsets[number]).padStart(10, '0')} 00000 n \n`);
    put(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
    return joinBytes(parts);
  }

  // The rendered hardcopies of the printer file: a PDF of all sheets and a PNG of each, named as
  // orbita-printer names them; [{name, bytes, type}], empty when nothing was printed or there is
  // no memory for the sheets.
  async function renderPrinterFile(bytes) {
    const sheets = printedSheets(bytes);
    if (!sheets || sheets.length === 0) return [];
    const files = [{ name: 'ORBITA.pdf', bytes: await sheetsPdf(sheets), type: 'application/pdf' }];
    for (const [index, sheet] of sheets.entries())
      files.push({ name: `ORBITA-${index + 1}.png`, bytes: await sheetPng(sheet), type: 'image/png' });
    return files;
  }

  function printerBytes() {
    try { return FS.readFile(printerFile); } catch (error) { return null; }
  }

  let printedBytes = -1;
  let renderings = 0;
  function updatePrinter() {
    const bytes = printerBytes();
    const length = bytes ? bytes.length : 0;
    if (length === printedBytes) return;
    printedBytes = length;
    printerButton.disabled = length === 0;
    printerButton.textContent = length > 0 ? `${bar.printer} (${length} ${bar.bytes})` : bar.printer;
    printerRendered.replaceChildren();
    const rendering = ++renderings;
    page.printerRendered = (length > 0 ? renderPrinterFile(bytes) : Promise.resolve([])).then((files) => {
      // A later print may have overtaken this rendering.
      if (rendering !== renderings) return files;
      printerRendered.replaceChildren(...files.map((file) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = file.name;
        button.onclick = () => download(file.name, file.bytes, file.type);
        return button;
      }));
      return files;
    }, (error) => {
      console.warn('the printer file could not be rendered:', error);
      return [];
    });
  }

  // --- Screenshots ---------------------------------------------------------------------------
  let screenshotNumber = 0;
  // At 4:3 as the monitor showed it: scaled up by whole factors without smoothing, then smoothly
  // down to the target, so that the pixels stay sharp.
  const screenshotWidthPx = 1280;
  const screenshotHeightPx = 960;

  function screenshotBlob() {
    const factorX = Math.ceil(screenshotWidthPx / canvas.width);
    const factorY = Math.ceil(screenshotHeightPx / canvas.height);
    const large = document.createElement('canvas');
    large.width = canvas.width * factorX;
    large.height = canvas.height * factorY;
    const largeContext = large.getContext('2d');
    largeContext.imageSmoothingEnabled = false;
    largeContext.drawImage(canvas, 0, 0, large.width, large.height);
    const shot = document.createElement('canvas');
    shot.width = screenshotWidthPx;
    shot.height = screenshotHeightPx;
    const shotContext = shot.getContext('2d');
    shotContext.imageSmoothingQuality = 'high';
    shotContext.drawImage(large, 0, 0, shot.width, shot.height);
    return new Promise((resolve) => shot.toBlob(resolve, 'image/png'));
  }

  async function screenshot() {
    const name = 'orbita_' + String(screenshotNumber++).padStart(3, '0') + '.png';
    download(name, await (await screenshotBlob()).arrayBuffer(), 'image/png');
    showNotice(bar.screenshotSaved(name));
  }

  // --- Notices: the pace after F11, the screenshot's name, for a few seconds in the bar ------
  const noticeDurationMs = 3000;
  let noticeTimer = 0;
  function showNotice(text) {
    notice.textContent = text;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.textContent = ''; }, noticeDurationMs);
  }

  // --- The view: the screen scaled into the page as the window scales it ---------------------
  // Sharp: up by whole factors without smoothing, then smoothly down to the largest 4:3 that fits,
  // so that only the seams between pixels blend. Integer: whole factors alone, black around.
  const prescaled = document.createElement('canvas');
  const prescaledContext = prescaled.getContext('2d', { alpha: false });
  let runtimeReady = false;

  // The program's placement (frontends/screen_scaling.cpp) for this view and screen.
  function placement(viewWidth, viewHeight) {
    const at = Module._orbita_place_screen(integerScaling ? 1 : 0, viewWidth, viewHeight, canvas.width, canvas.height);
    const values = new Int32Array(Module.HEAPU8.buffer, at, 7);
    return { x: values[0], y: values[1], width: values[2], height: values[3],
      factorX: values[4], factorY: values[5], exact: values[6] !== 0 };
  }

  function drawView() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(view.clientWidth * ratio));
    const height = Math.max(1, Math.round(view.clientHeight * ratio));
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
    }
    viewContext.fillStyle = '#000';
    viewContext.fillRect(0, 0, width, height);
    if (!runtimeReady) return;
    const placed = placement(width, height);
    if (placed.width <= 0 || placed.height <= 0) return;
    let shown = canvas;
    if (!placed.exact) {
      const prescaledWidth = canvas.width * placed.factorX, prescaledHeight = canvas.height * placed.factorY;
      if (prescaled.width !== prescaledWidth || prescaled.height !== prescaledHeight) {
        prescaled.width = prescaledWidth;
        prescaled.height = prescaledHeight;
      }
      prescaledContext.imageSmoothingEnabled = false;
      prescaledContext.drawImage(canvas, 0, 0, prescaledWidth, prescaledHeight);
      shown = prescaled;
    }
    viewContext.imageSmoothingEnabled = !placed.exact;
    // Bilinear: a seam blends the two pixels beside it and nothing further.
    viewContext.imageSmoothingQuality = 'low';
    viewContext.drawImage(shown, placed.x, placed.y, placed.width, placed.height);
  }
  new ResizeObserver(drawView).observe(view);

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.getElementById('pc').requestFullscreen().catch(() => {});
  }

  // --- The bell: a short square wave, as the PC speaker gives ---------------------------------
  let audio = null;
  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.15);
    } catch (error) {
      // No audio: the bell is silent.
    }
  }

  // --- Yields of a computing program to the browser's events ----------------------------------
  const yieldChannel = new MessageChannel();
  const yielded = [];
  yieldChannel.port1.onmessage = () => yielded.shift()();
  function yieldToBrowser() {
    if (page.onYield) page.onYield();
    return new Promise((resume) => {
      yielded.push(resume);
      yieldChannel.port2.postMessage(0);
    });
  }

  // --- What the program calls (frontends/web_frontend.cpp) -------------------------------------
  let image = null;
  const page = {
    // How often the program has waited for input with nothing waiting, and how often it had when
    // the last key or mouse event arrived: once it waits again, it has taken the event and done
    // what it does with it. The browser tests wait on that.
    waits: 0,
    waitsAtInput: 0,
    // Called at each yield of a computation (the tests send keys from it), or null.
    onYield: null,
    settled() { return page.waits > page.waitsAtInput; },
    exitStatus: null,
    present(rgba, widthPx, heightPx) {
      if (canvas.width !== widthPx || canvas.height !== heightPx) {
        canvas.width = widthPx;
        canvas.height = heightPx;
      }
      if (!image || image.width !== widthPx || image.height !== heightPx) image = context.createImageData(widthPx, heightPx);
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      drawView();
    },
    showNotice: showNotice,
    waitingForInput() {
      page.waits++;
      if (page.waits === 1 && !databaseError) status.textContent = '';
    },
    bell: bell,
    yieldToBrowser: yieldToBrowser,
    toggleFullScreen: toggleFullScreen,
    screenshot: screenshot,
    screenshotBlob: screenshotBlob,
    storeFile: storeFile,
    refreshDirectory: refreshDirectory,
    listDriveFiles: listDriveFiles,
    // The files updatePrinter offers for the printer file as it last saw it (see
    // renderPrinterFile), once rendered.
    printerRendered: Promise.resolve([]),
  };

  // --- Keys and mouse ------------------------------------------------------------------------
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }

  function running() {
    return Module.calledRun && page.exitStatus === null;
  }

  // A key by its KeyboardEvent.key to the PC; true when the PC took it.
  function sendKey(name, modifierBits) {
    // Called straight, not through ccall, which takes a call during the program's sleep for an
    // asynchronous one and would keep the runtime from ever ending.
    const key = Module.allocateUTF8(name);
    const taken = Module._orbita_key(key, modifierBits);
    Module._free(key);
    if (taken !== 0) page.waitsAtInput = page.waits;
    return taken !== 0;
  }

  document.addEventListener('keydown', (event) => {
    if (!running() || event.target.closest('#bar, #touch-keys') || event.isComposing) return;
    if (sendKey(event.key, modifiers(event))) event.preventDefault();
  });
  // Most systems deliver PrtSc only as it is let go.
  document.addEventListener('keyup', (event) => {
    if (event.key === 'PrintScreen' && running()) screenshot();
  });

  canvas.addEventListener('mousemove', (event) => {
    if (!running() || (event.movementX === 0 && event.movementY === 0)) return;
    Module._orbita_mouse_motion(event.movementX, event.movementY);
    page.waitsAtInput = page.waits;
  });
  canvas.addEventListener('mousedown', (event) => {
    if (!running()) return;
    canvas.focus();
    // A click captures the pointer, so that it moves on past the canvas's edges; Esc frees it.
    if (document.pointerLockElement !== canvas && !params.has('test')) canvas.requestPointerLock();
    if (event.button === 0) Module._orbita_mouse_press(0);
    if (event.button === 2) Module._orbita_mouse_press(1);
    page.waitsAtInput = page.waits;
    event.preventDefault();
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // --- The bar -------------------------------------------------------------------------------
  document.getElementById('upload').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    const path = driveDir + '/' + file.name;
    const bytes = new Uint8Array(await file.arrayBuffer());
    event.target.value = '';
    canvas.focus();
    // Put on C: once stored, as a save of the program is.
    try {
      await storeBytes(path, bytes, regularFileMode);
    } catch (error) {
      storeFailed(path, error);
      return;
    }
    FS.writeFile(path, bytes);
    listDriveFiles();
  });
  document.getElementById('download-file').addEventListener('click', () => {
    if (driveFiles.value) download(driveFiles.value, FS.readFile(driveDir + '/' + driveFiles.value), 'application/octet-stream');
  });
  driveFiles.addEventListener('focus', listDriveFiles);
  printerButton.addEventListener('click', () => {
    const bytes = printerBytes();
    if (bytes) download('ORBITA.PRN', bytes, 'application/octet-stream');
  });
  document.getElementById('screenshot').addEventListener('click', () => screenshot());
  document.getElementById('full-screen').addEventListener('click', () => toggleFullScreen());
  // After a click in the bar the keys go to the program again.
  document.getElementById('bar').addEventListener('click', (event) => {
    if (event.target.closest('button')) canvas.focus();
  });
  driveFiles.addEventListener('change', () => canvas.focus());
  // --- The row of keys for touch screens, shown where the pointer is coarse (page.css) ---------
  const touchKeys = [['Esc', 'Escape'], ['Enter', 'Enter'], ['\u2190', 'ArrowLeft'], ['\u2191', 'ArrowUp'],
    ['\u2193', 'ArrowDown'], ['\u2192', 'ArrowRight'], ['PgUp', 'PageUp'], ['PgDn', 'PageDown'],
    ...Array.from({ length: 10 }, (_, i) => [`F${i + 1}`, `F${i + 1}`]), [bar.yes, bar.yes.toLowerCase()], ['N', 'n'],
    ...Array.from({ length: 10 }, (_, i) => [String(i), String(i)])];
  const touchRow = document.getElementById('touch-keys');
  for (const [label, key] of touchKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.key = key;
    touchRow.appendChild(button);
  }
  // A name typed on the phone's own keyboard goes to the PC a character at a time; its Enter
  // sends the name and then Enter.
  const touchText = document.createElement('input');
  touchText.type = 'text';
  touchText.id = 'touch-text';
  touchText.placeholder = bar.touchText;
  touchText.autocomplete = 'off';
  const touchSend = document.createElement('button');
  touchSend.type = 'button';
  touchSend.textContent = bar.touchSend;
  touchRow.append(touchText, touchSend);
  function sendTouchText() {
    if (!running()) return;
    for (const character of touchText.value) sendKey(character, 0);
    touchText.value = '';
  }
  touchRow.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button || !running()) return;
    if (button === touchSend) sendTouchText();
    else sendKey(button.dataset.key, 0);
  });
  touchText.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    sendTouchText();
    if (running()) sendKey('Enter', 0);
    event.preventDefault();
  });

  // --- The program ---------------------------------------------------------------------------
  let readyResolve;
  page.ready = new Promise((resolve) => { readyResolve = resolve; });

  window.Module = {
    orbitaPage: page,
    canvas: canvas,
    arguments: programArguments,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [function () {
      Object.assign(Module.ENV, environment);
      FS.mkdir(driveDir);
      FS.mkdir('/printer');
      Module.addRunDependency('drive C:');
      loadStoredFiles().catch((error) => {
        // The program runs with an empty drive; its saves fail, saying why.
        console.warn('drive C: could not be read:', error);
        databaseError = error;
        storageMessage(bar.notLoaded(error && error.name === 'TimeoutError' ? bar.storageSilent
          : bar.storageRefused));
      }).finally(() => Module.removeRunDependency('drive C:'));
    }],
    onRuntimeInitialized() {
      runtimeReady = true;
      listDriveFiles();
      canvas.focus();
      readyResolve();
    },
    onExit(code) {
      page.exitStatus = code;
      if (document.pointerLockElement) document.exitPointerLock();
      status.textContent = code === 0 ? bar.ended : `${bar.ended} (${bar.status} ${code})`;
      listDriveFiles();
    },
    onAbort(what) {
      page.exitStatus = -1;
      status.textContent = bar.error + ': ' + what;
    },
  };
})();
