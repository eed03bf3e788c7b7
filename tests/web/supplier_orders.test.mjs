// Walks through a new supplier order in headless Chromium as a clerk does:
// ALTRI, a supplier, "Ordine a fornitore", "Nuovo Ordine", two articles
// scanned, the order viewed, then confirmed; reads the order's header and
// lines in the supplier database and finds it listed
// under "Ordini in corso". Run through run.sh, which passes the server
// binary in GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cell, control, storedRows, tap, waitFocus, waitText, walkHarness,
} from './walk_harness.mjs';

const TEST_TIMEOUT = 90000;
const YEAR = new Date().getFullYear();

const PASTA = { ean: '8001234567897', code: 1234567, name: 'PASTA DI SEMOLA 500G' };
const CAFFE = { ean: '8007654321019', code: 7654321, name: 'CAFFE MACINATO 250G' };

// The supplier database: two suppliers, order 3 of this year to the second,
// the counter of supplier orders, the two articles in the price list and
// their codes.
const FIXTURE = {
  'vorsa/dati.mdb': `
INSERT INTO fornitori (codfornitore, dscfornitore) VALUES (12, 'ACME ALIMENTARI SPA');
INSERT INTO fornitori (codfornitore, dscfornitore) VALUES (7, 'BETA BEVANDE SRL');
INSERT INTO testao (codutente, anno, numero, dataor, dscfornitore, codfor, fl1ts)
  VALUES (1, ${YEAR}, 3, '${YEAR}-01-10', 'BETA BEVANDE SRL', 7, ' ');
INSERT INTO numeri (codutente, tipo, anno, ultnum) VALUES (1, 'OF', ${YEAR}, 3);
INSERT INTO listi01 (codart, desart, imbart, przart, przpub, umart, ivart, desgru)
  VALUES (${PASTA.code}, '${PASTA.name}', 6, 1.5, 2.5, 'CT', 4, 'ALIMENTARI');
INSERT INTO listi01 (codart, desart, imbart, przart, przpub, umart, ivart, desgru)
  VALUES (${CAFFE.code}, '${CAFFE.name}', 12, 1, 1.5, 'PZ', 22, 'BEVANDE');
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
INSERT INTO codean (eanare, codare) VALUES ('${CAFFE.ean}', ${CAFFE.code});
`,
};

const walk = walkHarness('gw-supplier-orders-');
const rows = (data, sql) => storedRows(data, 'vorsa/dati.mdb', sql);

describe('walks through a new supplier order', { timeout: 2 * 60000 }, () => {
  test('two scanned articles viewed and confirmed into an order in progress',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await walk.startStore('new-order', FIXTURE);
      const page = await walk.newPage();
      await page.goto(store.url);

      // ALTRI, the supplier, its order menu, a new order.
      await tap(page, 'Command6', 'ALTRI');
      await cell(page, 'flex1', 1, 2).filter({ hasText: 'ACME ALIMENTARI SPA' }).click();
      await control(page, 'Command9').click();
      await waitText(page, 'Label1', 'ACME ALIMENTARI SPA'.padEnd(45));
      await tap(page, 'Command12', 'Ordine a fornitore');
      await tap(page, 'Command2', 'Nuovo Ordine');
      await tap(page, 'Command12', 'Inserisco Articoli');

      // Each scan records its line at once, one package each.
      await waitText(page, 'totqw', '0');
      await waitFocus(page, 'eanw');
      await page.keyboard.type(`${PASTA.ean}\n`);
      await waitText(page, 'totqw', '1');
      await waitFocus(page, 'eanw');
      await page.keyboard.type(`${CAFFE.ean}\n`);
      await waitText(page, 'totqw', '2');
      await waitText(page, 'eanw', '');
      await control(page, 'Command1').click();

      // The view lists both lines with their total.
      await tap(page, 'Command13', 'Vedo Ordine');
      await cell(page, 'ord', 1, 2).filter({ hasText: PASTA.name }).waitFor();
      await cell(page, 'ord', 2, 2).filter({ hasText: CAFFE.name }).waitFor();
      await waitText(page, 'totqw', '2');
      await control(page, 'Command1').click();

      // Confirmed with the next number of the year.
      await tap(page, 'Command2', 'Confermo Ordine');
      await waitText(page, 'numerow', '4');
      await tap(page, 'Command1', 'Confermi nuovo Ordine');
      await page.locator('#box').waitFor({ state: 'visible' });
      assert.match(await page.locator('#box-prompt').textContent(),
        /Ordine Fornitore creato con successo/);
      await page.keyboard.press('Enter');
      await page.locator('#box').waitFor({ state: 'hidden' });

      assert.deepEqual(rows(store.data,
        `SELECT numero, codfor, dscfornitore, tipodoc FROM testao WHERE anno = ${YEAR} ORDER BY numero`), [
        { numero: 3, codfor: 7, dscfornitore: 'BETA BEVANDE SRL', tipodoc: null },
        { numero: 4, codfor: 12, dscfornitore: 'ACME ALIMENTARI SPA'.padEnd(35), tipodoc: 'ORDFOR' },
      ]);
      assert.deepEqual(rows(store.data,
        'SELECT bnumer, bns, articoli, eanrig, quantita, colli, totrig FROM ordini ORDER BY bns'), [
        { bnumer: 4, bns: 1, articoli: PASTA.code, eanrig: PASTA.ean, quantita: 6.0, colli: 6.0, totrig: 9 },
        { bnumer: 4, bns: 2, articoli: CAFFE.code, eanrig: CAFFE.ean, quantita: 12.0, colli: 12.0, totrig: 12 },
      ]);
      assert.deepEqual(rows(store.data, 'SELECT count(*) AS n FROM ordine'), [{ n: 0 }]);
      assert.deepEqual(rows(store.data, 'SELECT ultnum FROM numeri'), [{ ultnum: 4 }]);

      // The new order is among the supplier's orders in progress.
      await control(page, 'Command3').filter({ hasText: 'Cancello Ordine' }).waitFor();
      await control(page, 'Command5').click();
      await tap(page, 'Command13', 'Ordini in corso');
      await cell(page, 'ord', 1, 1).filter({ hasText: '4' }).waitFor();
      await page.close();
    });
});
