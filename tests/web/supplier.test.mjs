// Walks through the supplier screens in headless Chromium as a clerk
// receiving goods does: ALTRI, a supplier, "Ordine a fornitore", "Ordini in
// corso", an order opened, a line scanned, the delivered packages typed and
// saved; then reads the order's line in the supplier database. Run
// through run.sh, which passes the server binary in
// GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cell, control, storedRows, tap, waitFocus, waitText, walkHarness,
} from './walk_harness.mjs';

const TEST_TIMEOUT = 90000;
const YEAR = new Date().getFullYear();

const PASTA = { ean: '8001234567897', code: 1234567, name: 'PASTA DI SEMOLA 500G' };
const CAFFE = { ean: '8007654321019', code: 7654321, name: 'CAFFE MACINATO 250G' };

// The supplier database: two suppliers, order 12 of this year to the first
// with a line of pasta (4 packages of 6) and one of coffee, their articles
// and codes.
const FIXTURE = {
  'vorsa/dati.mdb': `
INSERT INTO fornitori (codfornitore, dscfornitore) VALUES (12, 'ACME ALIMENTARI SPA');
INSERT INTO fornitori (codfornitore, dscfornitore) VALUES (7, 'BETA BEVANDE SRL');
INSERT INTO testao (codutente, anno, numero, dataor, dscfornitore, codfor, codlis, fl1ts, fl2ts,
                    fl3ts, dataco, tipodoc)
  VALUES (1, ${YEAR}, 12, '${YEAR}-01-10', 'ACME ALIMENTARI SPA', 12, '01', ' ', 'O', 'N',
          '${YEAR}-01-10', 'ORDFOR');
INSERT INTO ordini (codutente, bannoc, bnumer, bns, articoli, descrizione, eanrig, unitam,
                    imballo, quantita, colli, quanci, collic, tipmov)
  VALUES (1, ${YEAR}, 12, 1, ${PASTA.code}, '${PASTA.name}', '${PASTA.ean}', 'CT', 6, 24, 4, 0, 0,
          'AR');
INSERT INTO ordini (codutente, bannoc, bnumer, bns, articoli, descrizione, eanrig, unitam,
                    imballo, quantita, colli, quanci, collic, tipmov)
  VALUES (1, ${YEAR}, 12, 2, ${CAFFE.code}, '${CAFFE.name}', '${CAFFE.ean}', 'CT', 12, 24, 2, 0, 0,
          'AR');
INSERT INTO articoli (codart, desart, imbart) VALUES (${PASTA.code}, '${PASTA.name}', 6);
INSERT INTO articoli (codart, desart, imbart) VALUES (${CAFFE.code}, '${CAFFE.name}', 12);
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
INSERT INTO codean (eanare, codare) VALUES ('${CAFFE.ean}', ${CAFFE.code});
INSERT INTO listi01 (codart, qgia) VALUES (${PASTA.code}, 35);
`,
};

const walk = walkHarness('gw-supplier-');
const rows = (data, sql) => storedRows(data, 'vorsa/dati.mdb', sql);

describe('walks through the supplier screens', { timeout: 2 * 60000 }, () => {
  test('a scanned line of an order in progress is received with its delivered packages',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await walk.startStore('receiving', FIXTURE);
      const page = await walk.newPage();
      await page.goto(store.url);

      // ALTRI: the suppliers by name; the first is chosen and confirmed.
      await tap(page, 'Command6', 'ALTRI');
      await cell(page, 'flex1', 1, 2).filter({ hasText: 'ACME ALIMENTARI SPA' }).click();
      await control(page, 'Command9').click();
      await waitText(page, 'Label1', 'ACME ALIMENTARI SPA'.padEnd(45));
      await tap(page, 'Command12', 'Ordine a fornitore');
      await tap(page, 'Command13', 'Ordini in corso');

      // The orders in progress: order 12, opened.
      await cell(page, 'ord', 1, 1).filter({ hasText: '12' }).click();
      await control(page, 'Command5').click();
      await waitText(page, 'numerow', '12');
      await cell(page, 'ord', 2, 3).filter({ hasText: PASTA.name }).waitFor();

      // A scan of the pasta opens its line for receiving.
      await control(page, 'eanw').click();
      await page.keyboard.type(`${PASTA.ean}\n`);
      await waitText(page, 'descrw', PASTA.name);
      await waitText(page, 'colliw', '4');
      await waitText(page, 'quanw', '24');
      await waitText(page, 'giacew', '35');
      await waitFocus(page, 'collicw');

      // 3 packages of 6 are 18 pieces; Enter in the quantity saves.
      await page.keyboard.type('3\n');
      await waitText(page, 'quanciw', '18');
      await waitFocus(page, 'quanciw');
      await control(page, 'lottofw').fill('L-77');
      await control(page, 'quanciw').click();
      await page.keyboard.press('Enter');

      // Back on the order, the received line listed after the one to receive.
      await waitText(page, 'numerow', '12');
      await cell(page, 'ord', 2, 5).filter({ hasText: 'C' }).waitFor();
      assert.equal(await cell(page, 'ord', 2, 3).textContent(), PASTA.name);

      assert.deepEqual(rows(store.data,
        'SELECT bns, bflag1, collic, quanci, lotto, eanrig FROM ordini ORDER BY bns'), [
        { bns: 1, bflag1: 'C', collic: 3.0, quanci: 18.0, lotto: 'L-77', eanrig: PASTA.ean },
        { bns: 2, bflag1: null, collic: 0.0, quanci: 0.0, lotto: null, eanrig: CAFFE.ean },
      ]);
      await page.close();
    });
});
