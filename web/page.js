// The page around the program: the canvas it draws into, its keys and mouse, the bell, drive C:
// in the browser's storage (IndexedDB), the printer file, and the bar below the PC's screen.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const driveFiles = document.getElementById('drive-files');
  const printerButton = document.getElementById('download-printer');
  const printerRendered = document.getElementById('printer-rendered');

  const driveDir = '/c';
  const printerFile = '/printer/ORBITA.PRN';
  // While the program waits for input, drive C: is written to IndexedDB this often.
  const driveSyncIntervalMs = 1000;

  // URL parameters for the settings: ?adapter=EGA, ?vga, ?mouse=none, ?pace=fast; ?test for the
  // browser tests, which draw at full speed.
  const environment = {
    ORBITA_DRIVES: 'C=' + driveDir,
    ORBITA_PRINTER: printerFile,
    ORBITA_FONT_DIR: '/fonts',
  };
  if (params.has('adapter')) environment.ORBITA_ADAPTER = params.get('adapter');
  if (params.has('mouse')) environment.ORBITA_MOUSE = params.get('mouse');
  if (params.has('pace')) environment.ORBITA_PACE = params.get('pace');
  if (params.has('test')) {
    environment.ORBITA_WEB_TEST = '1';
    environment.ORBITA_PACE = 'fast';
  }
  const programArguments = params.has('vga') ? ['VGA'] : [];

  function download(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // --- Drive C: in IndexedDB -----------------------------------------------------------------
  let syncing = false;
  let syncAgain = false;
  let syncTimer = 0;
  const syncWaiters = [];

  function syncDrive() {
    return new Promise((resolve) => {
      syncWaiters.push(resolve);
      if (syncing) { syncAgain = true; return; }
      syncing = true;
      FS.syncfs(false, function done(error) {
        if (error) console.warn('drive C: was not saved:', error);
        if (syncAgain) { syncAgain = false; FS.syncfs(false, done); return; }
        syncing = false;
        syncWaiters.splice(0).forEach((waiter) => waiter());
      });
    });
  }

  function scheduleDriveSync() {
    if (syncTimer) return;
    syncTimer = setTimeout(() => { syncTimer = 0; syncDrive(); listDriveFiles(); }, driveSyncIntervalMs);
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
  // Where a rendered hardcopy (a PDF or PNG of the printer file) is offered once the printer
  // emulator (orbita-printer, native and drawing through cairo) has a browser build: a function
  // from the printer file's bytes to {name, bytes, type}, or null.
  const renderPrinterFile = null;

  function printerBytes() {
    try { return FS.readFile(printerFile); } catch (error) { return null; }
  }

  let printedBytes = -1;
  function updatePrinter() {
    const bytes = printerBytes();
    const length = bytes ? bytes.length : 0;
    if (length === printedBytes) return;
    printedBytes = length;
    printerButton.disabled = length === 0;
    printerButton.textContent = length > 0 ? `Druckerdatei (${length} Bytes)` : 'Druckerdatei';
    printerRendered.replaceChildren();
    const rendered = renderPrinterFile && length > 0 ? renderPrinterFile(bytes) : null;
    if (!rendered) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = rendered.name;
    button.onclick = () => download(rendered.name, rendered.bytes, rendered.type);
    printerRendered.append(button);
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
  }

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

  // --- What the program calls (platform/web_frontend.cpp) -------------------------------------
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
    },
    waitingForInput() {
      page.waits++;
      if (page.waits === 1) status.textContent = '';
      scheduleDriveSync();
    },
    bell: bell,
    yieldToBrowser: yieldToBrowser,
    toggleFullScreen: toggleFullScreen,
    screenshot: screenshot,
    screenshotBlob: screenshotBlob,
    syncDrive: syncDrive,
    listDriveFiles: listDriveFiles,
  };

  // --- Keys and mouse ------------------------------------------------------------------------
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }

  function running() {
    return Module.calledRun && page.exitStatus === null;
  }

  document.addEventListener('keydown', (event) => {
    if (!running() || event.target.closest('#bar') || event.isComposing) return;
    // Called straight, not through ccall, which takes a call during the program's sleep for an
    // asynchronous one and would keep the runtime from ever ending.
    const key = Module.allocateUTF8(event.key);
    const taken = Module._orbita_key(key, modifiers(event));
    Module._free(key);
    if (taken !== 0) {
      page.waitsAtInput = page.waits;
      event.preventDefault();
    }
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
    FS.writeFile(driveDir + '/' + file.name, new Uint8Array(await file.arrayBuffer()));
    event.target.value = '';
    listDriveFiles();
    await syncDrive();
    canvas.focus();
  });
  document.getElementById('download-file').addEventListener('click', () => {
    if (driveFiles.value) download(driveFiles.value, FS.readFile(driveDir + '/' + driveFiles.value), 'application/octet-stream');
  });
  driveFiles.addEventListener('focus', listDriveFiles);
  printerButton.addEventListener('click', () => {
    const bytes = printerBytes();
    if (bytes) download('ORBITA.PRN', bytes, 'application/octet-stream');
  });
  document.getElementById('screenshot').addEventListener('click', () => { screenshot(); canvas.focus(); });
  document.getElementById('full-screen').addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });
  document.addEventListener('visibilitychange', () => { if (document.hidden && running()) syncDrive(); });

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
      FS.mount(FS.filesystems.IDBFS, {}, driveDir);
      FS.mkdir('/printer');
      Module.addRunDependency('drive C:');
      FS.syncfs(true, (error) => {
        if (error) console.warn('drive C: could not be read:', error);
        Module.removeRunDependency('drive C:');
      });
    }],
    onRuntimeInitialized() {
      listDriveFiles();
      canvas.focus();
      readyResolve();
    },
    onExit(code) {
      page.exitStatus = code;
      if (document.pointerLockElement) document.exitPointerLock();
      status.textContent = code === 0 ? 'Programm beendet' : `Programm beendet (Status ${code})`;
      syncDrive();
      listDriveFiles();
    },
    onAbort(what) {
      page.exitStatus = -1;
      status.textContent = 'Fehler: ' + what;
    },
  };
})();
