// Walks through the supplier screens in headless Chromium as a clerk
// receiving goods does: ALTRI, a supplier, "Ordine a fornitore", "Ordini in
// corso", an order opened, a line scanned, the delivered packages typed and
// saved; then reads the order's line in the supplier database with the
// sqlite3 tool. Run through run.sh, which passes the server binary in
// GW_WEB_TEST_SERVER.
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

const scratch = mkdtempSync(path.join(tmpdir(), 'gw-supplier-'));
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

describe('walks through the supplier screens', { timeout: 2 * 60000 }, () => {
  test('a scanned line of an order in progress is received with its delivered packages',
    { timeout: TEST_TIMEOUT }, async () => {
      const store = await startStore('receiving');
      const page = await browser.newPage();
      page.setDefaultTimeout(STEP_TIMEOUT);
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
