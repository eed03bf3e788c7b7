// A terminal on the store network, end to end: the test server serves as
// beyond loopback (HTTPS with the certificate it makes on its first start,
// paired terminals only); headless Chromium trusts exactly that certificate
// by its public key, pairs with the code the server printed after a wrong
// try, and walks ACCEDI to the order entry, where text and touch targets
// keep their minimum size on a phone's width. Run through run.sh, which
// passes the server binary in GW_WEB_TEST_SERVER.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const SERVER = process.env.GW_WEB_TEST_SERVER;
const TEST_TIMEOUT = 90000;
const STEP_TIMEOUT = 15000;

const scratch = mkdtempSync(path.join(tmpdir(), 'gw-pair-'));
const data = path.join(scratch, 'store');
let server;
let browser;
let started;

// Starts the server; resolves to what it printed: address, code, fingerprint.
function startServer() {
  mkdirSync(data, { recursive: true });
  const sql = path.join(scratch, 'store.sql');
  writeFileSync(sql, "INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO PROVA');\n");
  server = spawn(SERVER, ['--data', data, '--listen', '127.0.0.1:0', '--screens', 'standard',
    '--pairing', 'on', '--sql', `quib/dati.mdb=${sql}`], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start')), STEP_TIMEOUT);
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const url = out.match(/https:\/\/127\.0\.0\.1:\d+\//);
      if (!url) return;
      clearTimeout(timer);
      resolve({
        url: url[0],
        code: out.match(/codice di abbinamento (\d{6})/)[1],
        fingerprint: out.match(/impronta SHA-256 del certificato ([0-9A-F:]+)/)[1],
      });
    });
    server.on('exit', (code) => reject(new Error(`the server exited (${code})`)));
  });
}

function stopServer() {
  if (!server || server.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const kill = setTimeout(() => server.kill('SIGKILL'), 5000);
    server.on('exit', () => { clearTimeout(kill); resolve(); });
    server.kill('SIGTERM');
  });
}

const control = (page, name) => page.locator(`[data-name="${name}"]`);

async function tap(page, name, caption) {
  const button = control(page, name).filter({ hasText: caption });
  await button.waitFor({ state: 'visible' });
  await button.click();
}

before(async () => {
  assert.ok(SERVER, 'GW_WEB_TEST_SERVER names the test server binary');
  started = await startServer();
  const cert = new X509Certificate(readFileSync(path.join(data, 'gestione-wifi', 'certificato.pem')));
  assert.equal(started.fingerprint, cert.fingerprint256, 'the printed fingerprint is the certificate\'s');
  const spki = createHash('sha256')
    .update(cert.publicKey.export({ type: 'spki', format: 'der' })).digest('base64');
  browser = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--ignore-certificate-errors-spki-list=${spki}`],
    viewport: { width: 480, height: 800 },
    hasTouch: true,
    timeout: STEP_TIMEOUT,
  });
});

after(async () => {
  if (browser) await browser.close();
  await stopServer();
  rmSync(scratch, { recursive: true, force: true });
});

describe('a terminal on the store network', { timeout: 3 * 60000 }, () => {
  test('pairs over HTTPS and walks ACCEDI to the order entry', { timeout: TEST_TIMEOUT }, async () => {
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_TIMEOUT);
    await page.goto(started.url);
    await page.locator('#pairing').waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => window.isSecureContext), true);
    assert.equal(await control(page, 'Command3').count(), 0, 'no screen before pairing');

    const wrong = started.code === '000000' ? '000001' : '000000';
    await page.locator('#pair-code').fill(wrong);
    await page.keyboard.press('Enter');
    await page.locator('#pair-error').filter({ hasText: 'Codice errato: 4 tentativi rimasti.' })
      .waitFor({ state: 'visible' });
    // A number pad without Enter: the button "Abbina" sends the code.
    for (const left of ['3 tentativi rimasti', '2 tentativi rimasti', '1 tentativo rimasto']) {
      await page.locator('#pair-code').fill(wrong);
      await page.locator('#pair-submit').filter({ hasText: 'Abbina' }).tap();
      await page.locator('#pair-error').filter({ hasText: `Codice errato: ${left}.` })
        .waitFor({ state: 'visible' });
    }
    const field = await page.locator('#pair-code').boundingBox();
    const button = await page.locator('#pair-submit').boundingBox();
    assert.ok(button.width >= 44 && button.height >= 44, 'the button is a tap target');
    assert.ok(button.x >= field.x + field.width || button.y >= field.y + field.height,
      'the button is beside the field, not over it');
    await page.locator('#pair-code').fill(started.code);
    await page.locator('#pair-submit').tap();
    await page.locator('#pairing').waitFor({ state: 'hidden' });
    assert.doesNotMatch(await page.evaluate(() => document.cookie), /gw-terminal/,
      'the token is out of the page\'s reach');

    await tap(page, 'Command3', 'ACCEDI');
    await tap(page, 'Command12', 'Ordini');
    await tap(page, 'Command12', 'SALA');
    await tap(page, 'Command12', 'Inserisco Articoli');
    await page.waitForFunction(() => document.activeElement?.dataset.name === 'eanw');

    const small = await page.evaluate(() => {
      const shown = [...document.querySelectorAll('#screen .c')]
        .filter((el) => el.getClientRects().length && getComputedStyle(el).display !== 'none');
      const out = [];
      for (const el of shown) {
        if (parseFloat(getComputedStyle(el).fontSize) < 12) out.push(`${el.dataset.name} text`);
        const r = el.getBoundingClientRect();
        if (el.matches('.button, .checkbox') && (r.width < 39.5 || r.height < 39.5)) {
          out.push(`${el.dataset.name} ${r.width}x${r.height}`);
        }
        for (const row of el.querySelectorAll('tr')) {
          if (row.getBoundingClientRect().height < 29.5) out.push(`${el.dataset.name} row`);
        }
      }
      return out;
    });
    assert.deepEqual(small, [], 'legible text and usable targets at 480 px');

    // Paired once: a new tab of the same browser goes straight to the program.
    const second = await browser.newPage();
    await second.goto(started.url);
    await control(second, 'Command3').waitFor({ state: 'visible' });
    assert.equal(await second.locator('#pairing').isVisible(), false);
    await second.close();
    await page.close();
  });
});
