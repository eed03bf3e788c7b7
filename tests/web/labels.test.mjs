// Walks through the shelf-label screens in headless Chromium as a clerk
// does: the label menu from the start screen, two articles scanned for
// their labels (codes typed in one burst with Enter, as a scanner sends
// them), the label list with its total, then a new price from a new margin;
// the walk's result is read in the working database with the sqlite3 tool.
// Run through run.sh, which passes the server binary in GW_WEB_TEST_SERVER.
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

const scratch = mkdtempSync(path.join(tmpdir(), 'gw-labels-'));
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

// The rows of a query on the working database of a data folder, as objects.
function rows(data, sql) {
  const out = execFileSync('sqlite3', ['-json', path.join(data, 'vorsa/dati.mdb'), sql],
    { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
}

const control = (page, name) => page.locator(`[data-name="${name}"]`);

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

describe('walks through the shelf-label screens', { timeout: 2 * 60000 }, () => {
  test('two articles scanned for labels, listed, and a new price from a new margin',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await startStore('labels');
      const page = await browser.newPage();
      page.setDefaultTimeout(STEP_TIMEOUT);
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
