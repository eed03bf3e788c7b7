// Walks through the shelf-label screens in headless Chromium as a clerk
// does: the label menu from the start screen, two articles scanned for
// their labels (codes typed in one burst with Enter, as a scanner sends
// them), the label list with its total, then a new price from a new margin;
// the walk's result is read in the working database.
// Run through run.sh, which passes the server binary in GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { control, storedRows, tap, waitFocus, waitText, walkHarness } from './walk_harness.mjs';

const TEST_TIMEOUT = 90000;

const BIRRA = { ean: '8001234567897', code: 1234567, name: 'BIRRA CHIARA 66CL' };
const CAFFE = { ean: '8007654321019', code: 7654321, name: 'CAFFE MACINATO 250G' };

// The codes in both databases (the price change reads a typed code in the
// store's); the prices, the label descriptions and a label already
// requested (sequence 40) in the working database. BIRRA costs 6,82 + 10%
// VAT = 7,50.
const FIXTURE = {
  'quib/dati.mdb': `
INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO PROVA');
INSERT INTO codean (eanare, codare) VALUES ('${BIRRA.ean}', ${BIRRA.code});
INSERT INTO codean (eanare, codare) VALUES ('${CAFFE.ean}', ${CAFFE.code});
`,
  'vorsa/dati.mdb': `
INSERT INTO codean (eanare, codare, desart) VALUES ('${BIRRA.ean}', ${BIRRA.code}, 'BIRRA CHIARA');
INSERT INTO codean (eanare, codare, desart) VALUES ('${CAFFE.ean}', ${CAFFE.code}, 'CAFFE MACINATO');
INSERT INTO codean (eanare, codare, desart, sta_eti, neti, taglia)
  VALUES ('8000000000017', 1, 'SALAME', 'S', 2, 40);
INSERT INTO listi01 (codart, desart, przpub, ivart, cofart, marg)
  VALUES (${BIRRA.code}, '${BIRRA.name}', 9.90, 10, 6.82, 24);
INSERT INTO listi01 (codart, desart, przpub, ivart, cofart)
  VALUES (${CAFFE.code}, '${CAFFE.name}', 3.49, 22, 2.10);
`,
};

const walk = walkHarness('gw-labels-');
const rows = (data, sql) => storedRows(data, 'vorsa/dati.mdb', sql);

describe('walks through the shelf-label screens', { timeout: 2 * 60000 }, () => {
  test('two articles scanned for labels, listed, and a new price from a new margin',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await walk.startStore('labels', FIXTURE);
      const page = await walk.newPage();
      await page.goto(store.url);
      await tap(page, 'Command3', 'ACCEDI');
      await tap(page, 'Command2', 'Frontalini');
      await tap(page, 'Command12', 'Inserisco Articoli');

      // Each scan marks its article at once for one label.
      await waitText(page, 'totqw', '2');
      await waitFocus(page, 'eanw');
      await page.keyboard.type(`${BIRRA.ean}\n`);
      await waitText(page, 'totqw', '3');
      await waitFocus(page, 'eanw');
      await page.keyboard.type(`${CAFFE.ean}\n`);
      await waitText(page, 'totqw', '4');
      await waitText(page, 'eanw', '');
      await control(page, 'Command1').click();

      await tap(page, 'Command13', 'Vedo Articoli');
      const cell = (r, c) => control(page, 'ord').locator(`td[data-r="${r}"][data-c="${c}"]`);
      await cell(2, 2).waitFor({ state: 'visible' });
      assert.deepEqual(
        [await cell(1, 1).textContent(), await cell(1, 2).textContent(), await cell(1, 3).textContent()],
        [BIRRA.ean, 'BIRRA CHIARA', '1']);
      assert.deepEqual(
        [await cell(2, 1).textContent(), await cell(2, 2).textContent(), await cell(2, 3).textContent()],
        [CAFFE.ean, 'CAFFE MACINATO', '1']);
      assert.equal(await control(page, 'ord').locator('td[data-r="3"]').count(), 0);
      await waitText(page, 'totqw', '2');
      await tap(page, 'Command1', 'USCITA');

      // A new margin of 25 on the cost of 7,50: 10,00.
      await tap(page, 'Command2', 'Controllo/Modifica Prezzi');
      await waitFocus(page, 'eanw');
      await page.keyboard.type(`${BIRRA.ean}\n`);
      await waitText(page, 'descrw', BIRRA.name);
      await waitText(page, 'costow', '7,50');
      await waitText(page, 'nuovopvw', '9,90');
      await control(page, 'nuovopvw').click();
      await waitText(page, 'nuovopvw', '');
      await control(page, 'margw').click();
      await waitFocus(page, 'margw');
      await page.keyboard.press('Control+A');
      await page.keyboard.type('25\n');
      await waitText(page, 'nuovopvw', '10,00');
      await tap(page, 'Command5', 'Conferma');
      await waitText(page, 'descrw', '');
      await waitText(page, 'eanw', '');

      assert.deepEqual(rows(store.data,
        `SELECT przpub, marg FROM listi01 WHERE codart = ${BIRRA.code}`),
      [{ przpub: 10.0, marg: 25.0 }]);
      assert.deepEqual(rows(store.data,
        'SELECT eanare, flagean, sta_eti, neti, taglia, nseq FROM codean ORDER BY rowid'), [
        { eanare: BIRRA.ean, flagean: 'S', sta_eti: 'S', neti: 1.0, taglia: 42, nseq: '2' },
        { eanare: CAFFE.ean, flagean: 'S', sta_eti: 'S', neti: 1.0, taglia: 44, nseq: null },
        { eanare: '8000000000017', flagean: null, sta_eti: 'S', neti: 2.0, taglia: 40, nseq: null },
      ]);
      await page.close();
    });
});
