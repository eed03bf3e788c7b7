// Walks through a return to a supplier in headless Chromium as a clerk
// does: ALTRI, a supplier, "Gestione Resi", two articles scanned, the
// returns viewed, then confirmed into a return note; reads the note's
// header and lines and the stock figures of the articles and codes in the
// supplier database with the sqlite3 tool. Run through run.sh, which passes
// the server binary in GW_WEB_TEST_SERVER.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const SERVER = process.env.GW_WEB_TEST_SERVER;
const TEST_TIMEOUT = 90000;
const STEP_TIMEOUT = 15000;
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

const scratch = mkdtempSync(path.join(tmpdir(), 'gw-returns-'));
const servers = [];
let browser;

// Starts the test server with every screen on a fresh data folder holding
// the fixture; resolves to its address and the folder.
function startStore(name) {
  const data = path.join(scratch, name);
  mkdirSync(data, { recursive: true });
  const args = ['--data', data, '--listen', '127.0.0.1:0', '--screens', 'standard'];
  for (const [file, statements] of Object.entries(FIXTURE)) {
    const sql = path.join(scratch, `${name}-${file.replace('/', '-')}.sql`);
    writeFileSync(sql, statements);
    args.push('--sql', `${file}=${sql}`);
  }
  const child = spawn(SERVER, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(child);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${name}: the server did not start`)), STEP_TIMEOUT);
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (match) {
        clearTimeout(timer);
        resolve({ url: match[0], data });
      }
    });
    child.on('exit', (code) => reject(new Error(`${name}: the server exited (${code})`)));
  });
}

function stopServer(child) {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const kill = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.on('exit', () => { clearTimeout(kill); resolve(); });
    child.kill('SIGTERM');
  });
}

// The rows of a query on the supplier database of a data folder, as objects.
function rows(data, sql) {
  const out = execFileSync('sqlite3', ['-json', path.join(data, 'vorsa/dati.mdb'), sql],
    { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
}

const control = (page, name) => page.locator(`[data-name="${name}"]`);
const cell = (page, grid, r, c) =>
  control(page, grid).locator(`td[data-r="${r}"][data-c="${c}"]`);

// Taps the button `name` once it shows `caption`: the same names recur from
// screen to screen, the caption tells which screen is in front.
async function tap(page, name, caption) {
  const button = control(page, name).filter({ hasText: caption });
  await button.waitFor({ state: 'visible' });
  await button.click();
}

async function waitText(page, name, expected) {
  await page.waitForFunction(([n, want]) => {
    const el = document.querySelector(`[data-name="${n}"]`);
    return el && (el.tagName === 'INPUT' ? el.value : el.textContent) === want;
  }, [name, expected], { timeout: STEP_TIMEOUT });
}

async function waitFocus(page, name) {
  await page.waitForFunction((n) => document.activeElement?.dataset.name === n, name,
    { timeout: STEP_TIMEOUT });
}

before(async () => {
  assert.ok(SERVER, 'GW_WEB_TEST_SERVER names the test server binary');
  browser = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 480, height: 800 },
    hasTouch: true,
    timeout: STEP_TIMEOUT,
  });
});

after(async () => {
  if (browser) await browser.close();
  await Promise.all(servers.map(stopServer));
  rmSync(scratch, { recursive: true, force: true });
});

describe('walks through a return to a supplier', { timeout: 2 * 60000 }, () => {
  test('two scanned articles viewed and confirmed into a return note that moves the stock',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await startStore('return');
      const page = await browser.newPage();
      page.setDefaultTimeout(STEP_TIMEOUT);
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
