// Walks through the receipt screens in headless Chromium as a clerk does:
// a receipt opened from the menu, an article scanned and a scale ticket
// scanned, the receipt picked in the list and sent to till 1; then reads
// the till's database and the working database.
// The data folder is made by the test server as `init` makes it, with a
// small fixture, an empty till database and the file the scale left for
// the ticket. Run through run.sh, which passes the server binary in
// GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { control, storedRows, tap, waitFocus, waitText, walkHarness } from './walk_harness.mjs';

const TEST_TIMEOUT = 90000;

const PASTA = { ean: '8001234567897', code: 1234567, name: 'PASTA DI SEMOLA 500G' };
// A scale ticket: number 2345 (characters 4 to 7), 1,99 (characters 8 to 12).
const TICKET = { code: '9912345001990', name: 'ARTICOLI PESATI', price: '1,99' };
const TICKET_FILE = path.join('program files', 'vorsa', 'bilance', 'sco12345.dat');
// Two weighed articles: a known scale code sold at 12,50 and an unknown one
// priced from its amount (no quantity).
const TICKET_LINES =
  '0001000000000000B100030300001250001000000000000000000+ 00001250\r\n' +
  '0001000000000000B100099900000380000000000000000000000+ 00000420\r\n';

const FIXTURE = {
  'casse/cassa1.mdb': '',
  'quib/dati.mdb': `
INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO PROVA');
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
`,
  'vorsa/dati.mdb': `
INSERT INTO casse (numero, percorsoint) VALUES (1, '\\casse\\cassa1.mdb');
INSERT INTO codean (eanare, codare) VALUES ('${PASTA.ean}', ${PASTA.code});
INSERT INTO codean (eanare, codare) VALUES ('9900000000004', 990000);
INSERT INTO codean (eanare, codare, desart, codbil)
  VALUES ('2000303000003', 303, 'PROSCIUTTO COTTO', '000303');
INSERT INTO listi01 (codart, desart, umart, imbart, ivart, cofart, przpub, desgru)
  VALUES (${PASTA.code}, '${PASTA.name}', 'PZ', 24, 10, 0.60, 0.99, 'PASTA');
INSERT INTO listi01 (codart, desart, umart, imbart, ivart, cofart, przpub, desgru)
  VALUES (990000, '${TICKET.name}', 'PZ', 1, 10, 0, 0, 'BILANCE');
`,
};

// A scan: the code and Enter in one burst; the article shows and the focus
// goes to the quantity.
async function scan(page, code, name) {
  await waitFocus(page, 'eanw');
  await page.keyboard.type(`${code}\n`);
  await waitText(page, 'descrw', name);
  await waitFocus(page, 'quanw');
}

const walk = walkHarness('gw-receipts-');
const rows = (data, sql, file) => storedRows(data, file, sql);

// The file the scale left for the ticket (the fixture gives the till its
// empty database).
function tillAndTicket(data) {
  mkdirSync(path.dirname(path.join(data, TICKET_FILE)), { recursive: true });
  writeFileSync(path.join(data, TICKET_FILE), TICKET_LINES, 'latin1');
}

describe('walks through the receipt screens', { timeout: 2 * 60000 }, () => {
  test('a receipt with an article and a scale ticket is sent to till 1',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await walk.startStore('receipt', FIXTURE, tillAndTicket);
      const page = await walk.newPage();
      await page.goto(store.url);
      await tap(page, 'Command3', 'ACCEDI');
      await tap(page, 'Command7', 'Scontrini');
      await waitText(page, 'operw', '1');
      await control(page, 'descliw').click();
      await page.keyboard.type('MARIO ROSSI');
      await waitText(page, 'descliw', 'MARIO ROSSI');
      await tap(page, 'Command12', 'Inserisco Articoli');

      await scan(page, PASTA.ean, PASTA.name);
      await waitText(page, 'Prezzow', '0,99');
      await control(page, 'quanw').click();
      await waitText(page, 'quanw', '');
      await tap(page, 'Command6', '2');
      await waitText(page, 'quanw', '2');
      await tap(page, 'Command5', 'Conferma');
      await waitText(page, 'totqw', '2');
      await waitText(page, 'qinvw', '1,98');

      await scan(page, TICKET.code, TICKET.name);
      await waitText(page, 'Prezzow', TICKET.price);
      await waitText(page, 'quanw', '1');
      await tap(page, 'Command5', 'Conferma');
      await waitText(page, 'totqw', '3');
      await waitText(page, 'qinvw', '3,97');
      await tap(page, 'Command1', 'Uscita');

      await tap(page, 'Command13', 'Vedo Scontrini');
      const cell = (r, c) => control(page, 'ord').locator(`td[data-r="${r}"][data-c="${c}"]`);
      await cell(1, 2).waitFor({ state: 'visible' });
      assert.equal(await cell(1, 1).textContent(), '1');
      assert.equal((await cell(1, 2).textContent()).trimEnd(), 'MARIO ROSSI');
      await cell(1, 2).click();
      await waitText(page, 'operw', '1');
      await cell(2, 1).waitFor({ state: 'visible' });
      assert.equal(await cell(1, 1).textContent(), PASTA.ean);
      assert.equal(await cell(2, 1).textContent(), TICKET.code);

      await tap(page, 'Command2', 'CONFERMA SCONTRINO');
      await tap(page, 'Command4', '1');
      await control(page, 'Command9').filter({ hasText: 'Scontrino Confermato' })
        .waitFor({ state: 'visible' });

      const year = new Date().getFullYear();
      assert.deepEqual(rows(store.data,
        'SELECT codutente, tiporecord, numcassa, bannoc, bnumer, bns, prezzo, quantita, ' +
        'rtrim(descrizione) AS descrizione, totrig, eanrig, progressivo, iva, valorenom, ' +
        'tipobattuta FROM movimentiT ORDER BY rowid', 'casse/cassa1.mdb'), [
        { codutente: 1, tiporecord: 13, numcassa: 1, bannoc: year, bnumer: 1, bns: 1,
          prezzo: 3.97, quantita: 0.0, descrizione: 'MARIO ROSSI', totrig: 3.97, eanrig: '1',
          progressivo: 1, iva: '10', valorenom: 0.0, tipobattuta: 'A' },
        { codutente: 1, tiporecord: 2, numcassa: 1, bannoc: year, bnumer: 1, bns: 2,
          prezzo: 0.99, quantita: 2.0, descrizione: PASTA.name, totrig: 1.98, eanrig: PASTA.ean,
          progressivo: 1, iva: '10', valorenom: 0.99, tipobattuta: 'A' },
        { codutente: 1, tiporecord: 2, numcassa: 1, bannoc: year, bnumer: 1, bns: 3,
          prezzo: 12.5, quantita: 1.0, descrizione: 'PROSCIUTTO COTTO', totrig: 12.5,
          eanrig: '2000303000003', progressivo: 1, iva: '10', valorenom: 12.5, tipobattuta: 'A' },
        { codutente: 1, tiporecord: 2, numcassa: 1, bannoc: year, bnumer: 1, bns: 3,
          prezzo: 4.2, quantita: 1.0, descrizione: TICKET.name, totrig: 4.2, eanrig: TICKET.code,
          progressivo: 1, iva: '10', valorenom: 4.2, tipobattuta: 'A' },
      ]);
      assert.deepEqual(rows(store.data, 'SELECT DISTINCT trx FROM scontrini', 'vorsa/dati.mdb'),
        [{ trx: 'T' }]);
      assert.equal(existsSync(path.join(store.data, TICKET_FILE)), false);

      await tap(page, 'Command8', 'USCITA');
      await control(page, 'ricw').waitFor({ state: 'visible' });
      assert.equal(await control(page, 'ord').locator('td[data-r="1"]').count(), 0);
      await page.close();
    });
});
