// Walks through a return to a supplier in headless Chromium as a clerk
// does: ALTRI, a supplier, "Gestione Resi", two articles scanned, the
// returns viewed, then confirmed into a return note; reads the note's
// header and lines and the stock figures of the articles and codes in the
// supplier database. Run through run.sh, which passes
// the server binary in GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cell, control, storedRows, tap, waitFocus, waitText, walkHarness,
} from './walk_harness.mjs';

const TEST_TIMEOUT = 90000;
const YEAR = new Date().getFullYear();

const PASTA = { ean: '8001234567897', code: 1234567, name: 'PASTA DI SEMOLA 500G' };
const CAFFE = { ean: '8007654321019', code: 7654321, name: 'CAFFE MACINATO 250G' };

// The supplier database: the supplier, the type of the return note with
// the counter of its series, a note of this year to another supplier,
// registered, and the two articles with their stock and codes.
const FIXTURE = {
  'vorsa/dati.mdb': `
INSERT INTO fornitori (codfornitore, dscfornitore) VALUES (12, 'ACME ALIMENTARI SPA');
INSERT INTO tipodoc (coddoc, numeratore, dscdoc) VALUES ('DDTRESFOR', 'RF', 'DDT RESO A FORNITORE');
INSERT INTO numeri (codutente, tipo, anno, ultnum) VALUES (1, 'RF', ${YEAR}, 2);
INSERT INTO reste (codutente, anno, numero, cliente, regis) VALUES (1, ${YEAR}, 2, 7, 'R');
INSERT INTO listi01 (codart, desart, imbart, przart, cofart, przpub, umart, ivart, desgru,
                     qinv, qacq, qres, qven, qgia, cosmp)
  VALUES (${PASTA.code}, '${PASTA.name}', 6, 1.5, 1.2, 2.5, 'CT', 4, 'ALIMENTARI',
          100, 50, 0, 20, 130, 1.25);
INSERT INTO listi01 (codart, desart, imbart, przart, cofart, przpub, umart, ivart, desgru,
                     qinv, qacq, qres, qven, qgia, cosmp)
  VALUES (${CAFFE.code}, '${CAFFE.name}', 12, 1, 0.9, 1.5, 'PZ', 22, 'BEVANDE',
          60, 0, 0, 0, 60, 3);
INSERT INTO codean (eanare, codare, einv, eacq, eres, even, egia)
  VALUES ('${PASTA.ean}', ${PASTA.code}, 100, 50, 0, 20, 130);
INSERT INTO codean (eanare, codare, einv, eacq, eres, even, egia)
  VALUES ('${CAFFE.ean}', ${CAFFE.code}, 60, 0, 0, 0, 60);
`,
};

const walk = walkHarness('gw-returns-');
const rows = (data, sql) => storedRows(data, 'vorsa/dati.mdb', sql);

describe('walks through a return to a supplier', { timeout: 2 * 60000 }, () => {
  test('two scanned articles viewed and confirmed into a return note that moves the stock',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await walk.startStore('return', FIXTURE);
      const page = await walk.newPage();
      await page.goto(store.url);

      // ALTRI, the supplier, its returns.
      await tap(page, 'Command6', 'ALTRI');
      await cell(page, 'flex1', 1, 2).filter({ hasText: 'ACME ALIMENTARI SPA' }).click();
      await control(page, 'Command9').click();
      await waitText(page, 'Label1', 'ACME ALIMENTARI SPA'.padEnd(45));
      await tap(page, 'Command13', 'Gestione Resi');
      await tap(page, 'Command12', 'Inserisco Articoli');

      // Two packages of pasta typed before the scan, then one of coffee.
      await waitText(page, 'totqw', '0');
      await control(page, 'quanw').click();
      await page.keyboard.type('2');
      await control(page, 'eanw').click();
      await page.keyboard.type(`${PASTA.ean}\n`);
      await waitText(page, 'totqw', '2');
      await waitFocus(page, 'eanw');
      await page.keyboard.type(`${CAFFE.ean}\n`);
      await waitText(page, 'totqw', '3');
      await control(page, 'Command1').click();

      // The view lists both lines with their total.
      await tap(page, 'Command13', 'Vedo Resi');
      await cell(page, 'ord', 1, 2).filter({ hasText: PASTA.name }).waitFor();
      await cell(page, 'ord', 2, 2).filter({ hasText: CAFFE.name }).waitFor();
      await waitText(page, 'totqw', '3');
      await control(page, 'Command1').click();

      // A new note, numbered after the last of the year.
      await tap(page, 'Command2', 'Confermo Resi');
      await waitText(page, 'numerow', '3');
      await tap(page, 'Command1', 'Confermi nuovo Resi');
      await page.locator('#box').waitFor({ state: 'visible' });
      assert.match(await page.locator('#box-prompt').textContent(),
        /DDT - Reso Fornitore creato con successo/);
      await page.keyboard.press('Enter');
      await page.locator('#box').waitFor({ state: 'hidden' });
      await control(page, 'Command3').filter({ hasText: 'Cancello Resi' }).waitFor();

      assert.deepEqual(rows(store.data,
        `SELECT numero, cliente, regis, tipodoc, codtipdoc FROM reste WHERE anno = ${YEAR} ORDER BY numero`), [
        { numero: 2, cliente: 7, regis: 'R', tipodoc: null, codtipdoc: null },
        { numero: 3, cliente: 12, regis: 'P', tipodoc: 'DDTRESFOR   ', codtipdoc: 'RF' },
      ]);
      assert.deepEqual(rows(store.data,
        'SELECT bnumer, bns, articoli, eanrig, colli, quantita, totrig, tipmov FROM resmo ORDER BY bns'), [
        { bnumer: 3, bns: 1, articoli: PASTA.code, eanrig: PASTA.ean, colli: 2.0, quantita: 12.0, totrig: 14.4, tipmov: 'AR' },
        { bnumer: 3, bns: 2, articoli: CAFFE.code, eanrig: CAFFE.ean, colli: 1.0, quantita: 12.0, totrig: 10.8, tipmov: 'AR' },
      ]);
      assert.deepEqual(rows(store.data,
        'SELECT codart, qres, qgia, valgia FROM listi01 ORDER BY codart'), [
        { codart: PASTA.code, qres: 12.0, qgia: 118.0, valgia: 147.5 },
        { codart: CAFFE.code, qres: 12.0, qgia: 48.0, valgia: 144.0 },
      ]);
      assert.deepEqual(rows(store.data, 'SELECT eanare, eres, egia FROM codean ORDER BY eanare'), [
        { eanare: PASTA.ean, eres: 12.0, egia: 118.0 },
        { eanare: CAFFE.ean, eres: 12.0, egia: 48.0 },
      ]);
      assert.deepEqual(rows(store.data, 'SELECT ultnum FROM numeri'), [{ ultnum: 3 }]);
      assert.deepEqual(rows(store.data, 'SELECT count(*) AS n FROM resi'), [{ n: 0 }]);
      await page.close();
    });
});
