// Scanning with the terminal's camera in headless Chromium: its fake camera
// plays a video made at set-up (the barcode drawn by zint, turned into a
// Y4M video by ffmpeg). Order entry shows the article of an EAN-13 read
// after a tap on the camera button; receiving reads a GS1-128 case label
// and fills EAN, lot and packages, as it does from a scanner that sends
// FNC1 as Ctrl+]; the page opened by the machine's name
// over HTTP, not a secure context, shows no camera button. Headless
// Chromium on Linux has no BarcodeDetector of its own, so the vendored
// polyfill decodes, with the WebAssembly the program serves. Run through
// run.sh, which passes the server binary in GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { hostname } from 'node:os';
import path from 'node:path';
import {
  cell, control, storedRows, tap, waitFocus, waitText, walkHarness,
} from './walk_harness.mjs';

const TEST_TIMEOUT = 90000;
const YEAR = new Date().getFullYear();
const MACHINE = hostname().toLowerCase();

const PASTA = { ean: '8001234567897', code: 1234567, name: 'PASTA DI SEMOLA 500G' };
// A case of pasta: the contents' GTIN-14 (indicator 1, so the unit EAN is
// found inside it), 3 packages, lot L-CAM-7.
const CASE_LABEL = '[02]18001234567894[37]3[10]L-CAM-7';

// A video of `zintArgs`' barcode, black on white in a 640x480 frame, for
// Chromium's fake camera, which plays it in a loop.
function barcodeVideo(scratch, name, zintArgs) {
  const png = path.join(scratch, `${name}.png`);
  const video = path.join(scratch, `${name}.y4m`);
  execFileSync('zint', [...zintArgs, '--scale=3', '-o', png]);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-loop', '1', '-i', png, '-vf',
    'scale=560:360:force_original_aspect_ratio=decrease:flags=neighbor,' +
    'pad=640:480:(ow-iw)/2:(oh-ih)/2:white,format=yuv420p',
    '-r', '10', '-t', '2', video]);
  return video;
}

// Chromium with a fake camera playing `video` and the machine's name
// resolved to loopback.
function cameraBrowser(name, zintArgs) {
  return walkHarness(`gw-camera-${name}-`, {
    args: (scratch) => [
      '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
      `--use-file-for-fake-video-capture=${barcodeVideo(scratch, name, zintArgs)}`,
      `--host-resolver-rules=MAP ${MACHINE} 127.0.0.1`,
    ],
    permissions: ['camera'],
  });
}

const eanCamera = cameraBrowser('ean', ['--barcode=13', `--data=${PASTA.ean.slice(0, 12)}`]);
const caseCamera = cameraBrowser('gs1', ['--barcode=16', '--gs1', `--data=${CASE_LABEL}`]);

// The store for order entry: the article and its code in the store
// database and the working price list.
const ORDER_FIXTURE = {
  'quib/dati.mdb': `
INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO PROVA');
INSERT INTO articolo (codart, desart, imbart, przart, ivart, umart, desgru)
  VALUES (${PASTA.code}, '${PASTA.name}', 24, 0.55, 10, 'PZ', 'PASTA');
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
`,
  'vorsa/dati.mdb': `
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
INSERT INTO listi01 (codart, codafo, przpub, ivart, cofart)
  VALUES (${PASTA.code}, '001234567', 0.99, 10, 0.60);
`,
};

// The supplier database: order 12 of this year with a line of pasta whose
// EAN is not yet known to the line (4 packages of 6 ordered).
const SUPPLIER_FIXTURE = {
  'vorsa/dati.mdb': `
INSERT INTO fornitori (codfornitore, dscfornitore) VALUES (12, 'ACME ALIMENTARI SPA');
INSERT INTO testao (codutente, anno, numero, dataor, dscfornitore, codfor, codlis, fl1ts, fl2ts,
                    fl3ts, dataco, tipodoc)
  VALUES (1, ${YEAR}, 12, '${YEAR}-01-10', 'ACME ALIMENTARI SPA', 12, '01', ' ', 'O', 'N',
          '${YEAR}-01-10', 'ORDFOR');
INSERT INTO ordini (codutente, bannoc, bnumer, bns, articoli, descrizione, eanrig, unitam,
                    imballo, quantita, colli, quanci, collic, tipmov)
  VALUES (1, ${YEAR}, 12, 1, ${PASTA.code}, '${PASTA.name}', '', 'CT', 6, 24, 4, 0, 0, 'AR');
INSERT INTO articoli (codart, desart, imbart) VALUES (${PASTA.code}, '${PASTA.name}', 6);
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
`,
};

// The start screen, "ACCEDI", "Ordini", "SALA", "Inserisco Articoli": the
// order entry with the focus in the code field.
async function openOrderEntry(page, url) {
  await page.goto(url);
  await tap(page, 'Command3', 'ACCEDI');
  await tap(page, 'Command12', 'Ordini');
  await tap(page, 'Command12', 'SALA');
  await tap(page, 'Command12', 'Inserisco Articoli');
  await waitFocus(page, 'eanw');
}

// "ALTRI", the supplier, "Ordine a fornitore", "Ordini in corso", order 12
// opened: its lines, with the focus in the code field.
async function openOrder(page, url) {
  await page.goto(url);
  await tap(page, 'Command6', 'ALTRI');
  await cell(page, 'flex1', 1, 2).filter({ hasText: 'ACME ALIMENTARI SPA' }).click();
  await control(page, 'Command9').click();
  await tap(page, 'Command12', 'Ordine a fornitore');
  await tap(page, 'Command13', 'Ordini in corso');
  await cell(page, 'ord', 1, 1).filter({ hasText: '12' }).click();
  await control(page, 'Command5').click();
  await waitText(page, 'numerow', '12');
  await control(page, 'eanw').click();
  await waitFocus(page, 'eanw');
}

// Every URL the page asks for, to show that nothing comes from elsewhere.
function requests(page) {
  const urls = [];
  page.on('request', (request) => urls.push(request.url()));
  return urls;
}

// The camera button, tapped; the panel shows the camera until a code is read.
async function scanWithCamera(page) {
  const button = page.getByRole('button', { name: 'Fotocamera' });
  await button.waitFor({ state: 'visible' });
  await button.click();
  await page.locator('#camera-panel').waitFor({ state: 'hidden' });
}

describe('scanning with the camera', { timeout: 4 * 60000 }, () => {
  test('order entry shows the article of an EAN-13 read by the camera',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await eanCamera.startStore('order', ORDER_FIXTURE);
      const page = await eanCamera.newPage();
      const urls = requests(page);
      await openOrderEntry(page, store.url);
      await scanWithCamera(page);
      await waitText(page, 'descrw', PASTA.name);
      await waitText(page, 'eanw', PASTA.ean);
      await waitFocus(page, 'quanw');

      const origin = new URL(store.url).origin;
      assert.ok(urls.includes(`${origin}/vendor/barcode-detector/zxing_reader.wasm`), urls.join('\n'));
      assert.deepEqual(urls.filter((url) => !url.startsWith(origin + '/')), []);
      await page.close();
    });

  test('the page opened by the machine name over HTTP has no camera button',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await eanCamera.startStore('insecure', ORDER_FIXTURE);
      const page = await eanCamera.newPage();
      const url = new URL(store.url);
      url.hostname = MACHINE;
      await openOrderEntry(page, url.href);
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      assert.equal(await page.locator('#camera').isVisible(), false);
      await page.close();
    });

  test('a scanner sending FNC1 as Ctrl+] reads a case label at receiving too',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await caseCamera.startStore('scanner', SUPPLIER_FIXTURE);
      const page = await caseCamera.newPage();
      await openOrder(page, store.url);
      await page.keyboard.press('Control+BracketRight');
      await page.keyboard.type('0218001234567894372');
      await page.keyboard.press('Control+BracketRight');
      await page.keyboard.type('10L-KEY-9\n');
      await waitText(page, 'lottofw', 'L-KEY-9');
      await waitText(page, 'collicw', '2');
      await waitText(page, 'quanciw', '12');
      await page.close();
    });

  test('receiving reads a GS1-128 case label: EAN, lot and packages filled in',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await caseCamera.startStore('receiving', SUPPLIER_FIXTURE);
      const page = await caseCamera.newPage();
      await openOrder(page, store.url);
      await scanWithCamera(page);
      await waitText(page, 'descrw', PASTA.name);
      await waitText(page, 'eanw', PASTA.ean);
      await waitText(page, 'lottofw', 'L-CAM-7');
      await waitText(page, 'collicw', '3');
      await waitText(page, 'quanciw', '18');
      await waitFocus(page, 'quanciw');

      // Confirmed as any receiving: Enter in the delivered quantity.
      await page.keyboard.press('Enter');
      await waitText(page, 'numerow', '12');
      await cell(page, 'ord', 1, 5).filter({ hasText: 'C' }).waitFor();
      assert.deepEqual(storedRows(store.data, 'vorsa/dati.mdb',
        'SELECT bflag1, collic, quanci, lotto, eanrig FROM ordini'), [
        { bflag1: 'C', collic: 3.0, quanci: 18.0, lotto: 'L-CAM-7', eanrig: PASTA.ean },
      ]);
      await page.close();
    });
});
