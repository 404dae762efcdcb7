// page.js — starts the browser edition: the language, the player's folder in the browser's
// storage, the loading bar, the full-screen button, and clear words when something is missing.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const languageKey = 'lanternward-language';
  const userFolder = '/player';
  // A test may set window.lanternwardTestSetup before the page runs: more arguments for the game,
  // environment variables, and files to place in the page's file system.
  const testSetup = window.lanternwardTestSetup || {};

  function showMessage(text) {
    $('loading').hidden = true;
    const box = $('message');
    box.textContent = text;
    box.hidden = false;
    window.lanternward.failed = text;
  }

  // ---- The language: the one chosen before, else the browser's first preference. -----------
  function chosenLanguage() {
    let stored = null;
    try { stored = localStorage.getItem(languageKey); } catch (e) { /* storage blocked: ask the browser */ }
    if (stored === 'ja' || stored === 'en') return stored;
    const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    for (const tag of wanted) {
      const code = String(tag).toLowerCase().split('-')[0];
      if (code === 'ja' || code === 'en') return code;
    }
    return 'ja';
  }
  const language = chosenLanguage();
  document.documentElement.lang = language;
  $('lang').value = language;
  $('lang').addEventListener('change', () => {
    try { localStorage.setItem(languageKey, $('lang').value); } catch (e) { /* kept for this visit only */ }
    location.reload();  // the game reads its language when it starts
  });

  $('full').addEventListener('click', () => {
    const stage = $('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  canvas.addEventListener('mousedown', () => canvas.focus());

  // What the tests and the console may look at.
  window.lanternward = {
    language,
    failed: null,
    exitCode: null,
    started: false,
    framesShown: () => Module.lwFramesShown || 0,
    scene: () => Module._lw_page_scene(),  // 2 title, 3 a stage
    openStages: () => Module._lw_page_open_stages(),
    pointer() { const v = Module._lw_page_pointer(); return { x: v >> 16, y: v & 0xffff }; },
    pads: () => Module._lw_page_pad_count(),
    padButtons: () => Module._lw_page_pad_buttons(),  // bit 1 << the kit's button number
    requestClose: () => Module._lw_page_request_close(),  // as the desktop window's close button
    // The last frame shown, as 800 x 600 RGBA bytes.
    frame() {
      const at = Module._lw_page_frame();
      const argb = Module.HEAPU8.subarray(at, at + 800 * 600 * 4);  // B, G, R, A in memory
      const rgba = new Uint8Array(argb.length);
      for (let i = 0; i < argb.length; i += 4) {
        rgba[i] = argb[i + 2]; rgba[i + 1] = argb[i + 1]; rgba[i + 2] = argb[i]; rgba[i + 3] = 255;
      }
      return rgba;
    },
    // The game's state as the desktop's --dump-at writes it.
    state() {
      if (Module._lw_page_dump_state() !== 0) return null;
      return JSON.parse(Module.FS.readFile('/tmp/page-state.json', { encoding: 'utf8' }));
    },
    // Resolves once every write so far is in the browser's storage.
    synced: () => new Promise((resolve) => { if (!syncing) resolve(); else syncWaiters.push(resolve); }),
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('このブラウザは WebAssembly に対応していないため、ゲームを動かせません。\n' +
                'This browser has no WebAssembly, so the game cannot run here. A current Firefox, Chrome, Edge or Safari can play it.');
    return;
  }
  if (location.protocol === 'file:') {
    showMessage('このページはウェブサーバーから開いてください（make web-serve）。\n' +
                'Open this page from a web server (make web-serve), not as a file: the browser does not let a file load the game data.');
    return;
  }

  // ---- The player's folder: IndexedDB, read in before the game starts, written after every change.
  let syncing = false, again = false;
  const syncWaiters = [];
  function syncUserFiles() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('lanternward: the save could not be kept in the browser\'s storage:', error);
      if (again) { again = false; syncUserFiles(); return; }
      while (syncWaiters.length) syncWaiters.shift()();
    });
  }

  function mountUserFolder() {
    const FS = Module.FS;
    Object.assign(Module.ENV, testSetup.env || {});
    FS.mkdir(userFolder);
    FS.mount(FS.filesystems.IDBFS, {}, userFolder);
    Module.addRunDependency('player-files');
    FS.syncfs(true, (error) => {
      if (error) console.error('lanternward: the saved files could not be read from the browser\'s storage:', error);
      for (const [path, text] of Object.entries(testSetup.files || {})) FS.writeFile(path, text);
      // The same sharp or smooth scaling as the desktop's config.ini asks for.
      try {
        const ini = FS.readFile(userFolder + '/config.ini', { encoding: 'utf8' });
        if (/^\s*Scaling\s*=\s*sharp\s*$/im.test(ini)) canvas.classList.add('sharp');
      } catch (e) { /* no config.ini yet: smooth */ }
      Module.removeRunDependency('player-files');
    });
  }

  // ---- The loading bar: the data loader reports "(loaded/total)" in bytes. --------------------
  const megabytes = (n) => (n / 1048576).toFixed(1) + ' MB';
  function setStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m) {
      const loaded = Number(m[1]), total = Number(m[2]);
      $('meter-fill').style.width = (total > 0 ? Math.min(100, 100 * loaded / total) : 0) + '%';
      $('loading-bytes').textContent = megabytes(loaded) + ' / ' + megabytes(total);
    }
  }

  const args = ['--data', '/game', '--user-dir', userFolder, '--display-mode', '1', '--lang', language]
    .concat(testSetup.args || []);
  window.Module = {
    canvas,
    arguments: args,
    preRun: [mountUserFolder],
    onRuntimeInitialized() {
      $('loading').hidden = true;
      window.lanternward.started = true;
      canvas.focus();
    },
    setStatus,
    lwSyncUserFiles: syncUserFiles,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    lwGameEnded(code) {
      window.lanternward.exitCode = code;
      if (!testSetup.args) showMessage(language === 'ja' ? 'ゲームを終了しました。ページを再読み込みすると、また遊べます。'
                                                         : 'The game has ended. Reload the page to play again.');
    },
    onAbort(what) {
      showMessage((language === 'ja' ? 'ゲームが止まりました：' : 'The game stopped: ') + what);
    },
  };

  // A failed download of the data or of the program shows what failed, instead of a bar that stays.
  window.addEventListener('error', (event) => {
    if (window.lanternward.started) return;
    showMessage((language === 'ja' ? 'ゲームのデータを読み込めませんでした。ページを再読み込みしてください。\n'
                                   : 'The game data could not be loaded. Reload the page to try again.\n') +
                (event.message || ''));
  });
  function load(src, next) {
    const script = document.createElement('script');
    script.src = src;
    script.onload = next;
    script.onerror = () => showMessage((language === 'ja' ? '読み込めませんでした: ' : 'Could not load ') + src);
    document.body.appendChild(script);
  }
  load('lanternward-data.js', () => load('lanternward.js', () => {}));
})();
