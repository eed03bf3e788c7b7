// Scanning with the terminal's camera, for a phone without a hand-held
// scanner. Where the browser offers a camera and the page is a secure
// context, a camera button sits beside the focused code field; a tap opens
// the rear camera in a panel, and the first code read is typed into the
// field followed by Enter, as key events through the page's own key
// handling: exactly what a scanner in keyboard mode sends. The browser's own
// BarcodeDetector decodes where it has one; elsewhere the polyfill vendored
// under vendor/barcode-detector/ (ZXing-C++ in WebAssembly), which loads its
// .wasm from this server: a store's network has no internet.
//
// client.js names the focused code field after every redraw:
// gwCamera.follow(element), or follow(null) where there is none.
'use strict';

(() => {
  const VENDOR = '/vendor/barcode-detector/';
  const FORMATS = ['ean_13', 'ean_8', 'upc_a', 'upc_e', 'code_128', 'itf'];
  const SCAN_INTERVAL_MS = 120;
  const MIN_TARGET_PX = 44;
  const GAP_PX = 4;
  const GS = '\x1d';

  // getUserMedia exists in secure contexts only (HTTPS, or loopback).
  const offered = window.isSecureContext && !!navigator.mediaDevices &&
    typeof navigator.mediaDevices.getUserMedia === 'function';

  const CAMERA_PICTURE =
    '<svg viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg" aria-hidden="true">' +
    '<path d="M8.5 5l1.5-2h4l1.5 2H20a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V7' +
    'a2 2 0 0 1 2-2z" fill="#333"/><circle cx="12" cy="12.5" r="4.6" fill="#fff"/>' +
    '<circle cx="12" cy="12.5" r="3" fill="#1f5fbf"/><rect x="17.5" y="7" width="2.5" ' +
    'height="1.6" rx=".5" fill="#ffd600"/></svg>';

  const button = document.createElement('button');
  Object.assign(button, { id: 'camera', type: 'button', title: 'Fotocamera', hidden: true });
  button.setAttribute('aria-label', 'Fotocamera');
  button.innerHTML = CAMERA_PICTURE;

  const panel = document.createElement('div');
  Object.assign(panel, { id: 'camera-panel', className: 'overlay', hidden: true });
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Fotocamera');
  const video = document.createElement('video');
  Object.assign(video, { muted: true, playsInline: true, autoplay: true });
  const status = document.createElement('div');
  status.className = 'status';
  status.setAttribute('role', 'status');
  const cancel = document.createElement('button');
  Object.assign(cancel, { type: 'button', textContent: 'Annulla' });
  panel.append(video, status, cancel);
  document.body.append(button, panel);

  let field = null;          // the focused code field the button serves
  let stream = null;
  let run = 0;               // each opening of the panel; closing ends its loop
  let detector = null;       // a promise of the BarcodeDetector, made once

  function follow(el) {
    field = offered && el && el.isConnected ? el : null;
    place();
  }

  // Beside the field's right end where the screen has room, else over it;
  // as tall as the field, at least a finger's width.
  function place() {
    const r = field && field.getBoundingClientRect();
    button.hidden = !r || r.width === 0;
    if (button.hidden) return;
    const size = Math.max(r.height, MIN_TARGET_PX);
    const left = window.innerWidth - r.right >= size + GAP_PX ? r.right + GAP_PX : r.right - size;
    Object.assign(button.style, {
      left: left + 'px', top: (r.top + (r.height - size) / 2) + 'px',
      width: size + 'px', height: size + 'px',
    });
  }

  function loadPolyfill() {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = VENDOR + 'polyfill.js';
      script.onload = () => {
        // By default the decoder fetches its .wasm from a public CDN.
        window.BarcodeDetectionAPI.prepareZXingModule({
          overrides: {
            locateFile: (path, prefix) => (path.endsWith('.wasm') ? VENDOR + path : prefix + path),
          },
        });
        resolve();
      };
      script.onerror = () => reject(new Error('polyfill.js'));
      document.head.append(script);
    });
  }

  function makeDetector() {
    if (!detector) {
      detector = (async () => {
        if (!('BarcodeDetector' in window)) await loadPolyfill();
        const supported = await window.BarcodeDetector.getSupportedFormats();
        const formats = FORMATS.filter((f) => supported.includes(f));
        if (!formats.length) throw new Error('no barcode format');
        return new window.BarcodeDetector({ formats });
      })();
      detector.catch(() => { detector = null; });  // the next tap tries again
    }
    return detector;
  }

  async function open() {
    if (!field || !panel.hidden) return;
    const mine = ++run;
    panel.hidden = false;
    status.textContent = 'Avvio della fotocamera…';
    cancel.focus({ preventScroll: true });
    let reader;
    try {
      reader = await makeDetector();
      const media = await navigator.mediaDevices.getUserMedia({
        audio: false,
        video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } },
      });
      if (mine !== run) {
        media.getTracks().forEach((t) => t.stop());
        return;
      }
      stream = media;
      video.srcObject = media;
      await video.play();
    } catch (err) {
      if (mine === run) status.textContent = 'Fotocamera non disponibile';
      return;
    }
    status.textContent = 'Inquadrare il codice a barre';
    scan(reader, mine);
  }

  async function scan(reader, mine) {
    while (mine === run) {
      if (video.readyState >= video.HAVE_CURRENT_DATA) {
        let codes;
        try {
          codes = await reader.detect(video);
        } catch (err) {
          if (mine === run) status.textContent = 'Lettura dei codici non disponibile';
          return;
        }
        if (mine !== run) return;
        const code = codes.find((c) => c.rawValue);
        if (code) {
          close();
          type(asScanned(code));
          return;
        }
      }
      await new Promise((resolve) => setTimeout(resolve, SCAN_INTERVAL_MS));
    }
  }

  function close() {
    run++;
    panel.hidden = true;
    if (stream) stream.getTracks().forEach((t) => t.stop());
    stream = null;
    video.srcObject = null;
    if (field) field.focus({ preventScroll: true });
  }

  // GS1 check digit of a run of digits.
  function checkDigit(digits) {
    let sum = 0;
    [...digits].reverse().forEach((d, i) => { sum += +d * (i % 2 === 0 ? 3 : 1); });
    return String((10 - (sum % 10)) % 10);
  }

  // A decoder gives a GS1-128 symbol's text without its leading FNC1: it is
  // known by an FNC1 inside it (GS), or by a GTIN or SSCC with its check
  // digit right at its start, and goes out with the "]C1" prefix that a
  // scanner sends before it.
  function asScanned(code) {
    const text = code.rawValue;
    if (code.format !== 'code_128' || text.startsWith(']C1')) return text;
    const key = /^(?:0[12](\d{14})|00(\d{18}))/.exec(text);
    const number = key && (key[1] || key[2]);
    const gs1 = text.includes(GS) ||
      (number && checkDigit(number.slice(0, -1)) === number.slice(-1));
    return gs1 ? ']C1' + text : text;
  }

  // The code and Enter as the key events a scanner in keyboard mode sends.
  function type(text) {
    const target = document.activeElement || document.body;
    for (const key of [...text, 'Enter'])
      target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }

  button.addEventListener('pointerdown', (e) => e.preventDefault());  // the field keeps the focus
  button.addEventListener('click', open);
  cancel.addEventListener('click', close);
  // Esc closes the panel before the page sees it.
  window.addEventListener('keydown', (e) => {
    if (panel.hidden || e.key !== 'Escape') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    close();
  }, true);
  document.addEventListener('visibilitychange', () => { if (document.hidden && !panel.hidden) close(); });
  window.addEventListener('resize', place);

  window.gwCamera = { follow };
})();
