// What the browser walks through the real screens share: a test server per
// store on a fresh data folder holding the walk's fixture, one headless
// Chromium per test file, the rows the walk left in a database file, and
// the steps a clerk's walk is written with. The test server binary comes
// in GW_WEB_TEST_SERVER (run.sh passes it). With GW_WEB_TEST_POSTGRES (the
// URI of a PostgreSQL server's maintenance database) each store's
// databases are a fresh database of that server instead, and its folder
// holds only the files beside them.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const SERVER = process.env.GW_WEB_TEST_SERVER;
const POSTGRES = process.env.GW_WEB_TEST_POSTGRES;
export const STEP_TIMEOUT = 15000;

// What --data names for a store's folder: the folder, or its database.
const databaseOf = new Map();

// The server's URI naming another database.
function withDatabase(uri, database) {
  const query = uri.indexOf('?');
  const head = query < 0 ? uri : uri.slice(0, query);
  const tail = query < 0 ? '' : uri.slice(query);
  return `${head.slice(0, head.lastIndexOf('/'))}/${database}${tail}`;
}

function psql(sql) {
  execFileSync('psql', ['-X', '-q', '-v', 'ON_ERROR_STOP=1', POSTGRES, '-c', sql],
    { stdio: ['ignore', 'ignore', 'inherit'] });
}

function stopServer(child) {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const kill = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.on('exit', () => { clearTimeout(kill); resolve(); });
    child.kill('SIGTERM');
  });
}

// Registers the file's browser and clean-up, and returns how its tests
// start stores and open pages. `args(scratch)` gives further Chromium
// switches when the browser starts (with the file's scratch folder for the
// files they name); `permissions` are granted to its pages.
export function walkHarness(prefix, { args = () => [], permissions = [] } = {}) {
  const scratch = mkdtempSync(path.join(tmpdir(), prefix));
  const servers = [];
  let browser;

  before(async () => {
    assert.ok(SERVER, 'GW_WEB_TEST_SERVER names the test server binary');
    browser = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        ...args(scratch)],
      permissions,
      viewport: { width: 480, height: 800 },
      hasTouch: true,
      timeout: STEP_TIMEOUT,
    });
  });

  after(async () => {
    if (browser) await browser.close();
    await Promise.all(servers.map(stopServer));
    for (const [data, uri] of databaseOf) {
      if (!data.startsWith(scratch)) continue;
      psql(`DROP DATABASE IF EXISTS ${uri.split('?')[0].split('/').pop()} WITH (FORCE)`);
      databaseOf.delete(data);
    }
    rmSync(scratch, { recursive: true, force: true });
  });

  return {
    // Starts the test server with every screen on a fresh data folder
    // holding `fixture` (SQL by database file); `prepare(data)` may first
    // put other files there; `options` are more of the server's options
    // (['--demo', 'on']). Resolves to the server's address and the folder.
    startStore(name, fixture, prepare = (data) => mkdirSync(data, { recursive: true }),
      options = []) {
      const data = path.join(scratch, name);
      prepare(data);
      let where = data;
      if (POSTGRES) {
        const database = `gw_web_${path.basename(scratch)}_${name}`.toLowerCase()
          .replace(/[^a-z0-9_]/g, '_');
        psql(`CREATE DATABASE ${database}`);
        where = withDatabase(POSTGRES, database);
        databaseOf.set(data, where);
      }
      const args = ['--data', where, '--listen', '127.0.0.1:0', '--screens', 'standard', ...options];
      for (const [file, statements] of Object.entries(fixture)) {
        const sql = path.join(scratch, `${name}-${file.replace('/', '-')}.sql`);
        writeFileSync(sql, statements);
        args.push('--sql', `${file}=${sql}`);
      }
      const child = spawn(SERVER, args, { cwd: data, stdio: ['ignore', 'pipe', 'inherit'] });
      servers.push(child);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`${name}: the server did not start`)),
          STEP_TIMEOUT);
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
    },

    async newPage() {
      const page = await browser.newPage();
      page.setDefaultTimeout(STEP_TIMEOUT);
      return page;
    },
  };
}

// The rows of a query on a database file of a data folder, as objects.
export function storedRows(data, file, sql) {
  const where = databaseOf.get(data) ?? data;
  const out = execFileSync(SERVER, ['--data', where, '--rows', file, '--query', sql],
    { encoding: 'utf8' });
  return JSON.parse(out);
}

export const control = (page, name) => page.locator(`[data-name="${name}"]`);
export const cell = (page, grid, r, c) =>
  control(page, grid).locator(`td[data-r="${r}"][data-c="${c}"]`);

// Taps the button `name` once it shows `caption`: the same names recur from
// screen to screen, the caption tells which screen is in front.
export async function tap(page, name, caption) {
  const button = control(page, name).filter({ hasText: caption });
  await button.waitFor({ state: 'visible' });
  await button.click();
}

export async function waitText(page, name, expected) {
  await page.waitForFunction(([n, want]) => {
    const el = document.querySelector(`[data-name="${n}"]`);
    return el && (el.tagName === 'INPUT' ? el.value : el.textContent) === want;
  }, [name, expected], { timeout: STEP_TIMEOUT });
}

export async function waitFocus(page, name) {
  await page.waitForFunction((n) => document.activeElement?.dataset.name === n, name,
    { timeout: STEP_TIMEOUT });
}
