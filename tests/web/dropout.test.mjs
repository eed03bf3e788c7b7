// A terminal that loses the Wi-Fi while the clerk scans, in headless
// Chromium: shelf labels ("Frontalini", "Inserisco Articoli") requested for
// 30 articles by scanning, the browser offline for 10 s in the middle of the
// burst; then an answer lost after the server applied its scan. Every scan
// must reach the screen once and in order, read back from the working
// database (the marks and their audit records) with the sqlite3 tool.
// Run through run.sh, which passes the server binary in GW_WEB_TEST_SERVER.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { storedRows, tap, waitFocus, waitText, walkHarness } from './walk_harness.mjs';

const TEST_TIMEOUT = 180000;
const OFFLINE_MS = 10000;

// 12 digits and their EAN-13 check digit.
function ean13(digits) {
  const sum = [...digits].reduce((s, d, i) => s + Number(d) * (i % 2 ? 3 : 1), 0);
  return digits + ((10 - (sum % 10)) % 10);
}

const ARTICLES = Array.from({ length: 30 }, (_, i) => ({
  ean: ean13(`800555${String(i + 1).padStart(6, '0')}`),
  code: 5550001 + i,
  name: `ARTICOLO PROVA ${i + 1}`,
}));

// The 30 articles with a code and a price each in the working database,
// none of them marked yet.
const FIXTURE = {
  'quib/dati.mdb': `
INSERT INTO clienti (codcliente, dsccliente) VALUES (1, 'SUPERMERCATO PROVA');
`,
  'vorsa/dati.mdb': ARTICLES.map((a) => `
INSERT INTO codean (eanare, codare, desart) VALUES ('${a.ean}', ${a.code}, '${a.name}');
INSERT INTO listi01 (codart, desart, przpub, ivart, cofart) VALUES (${a.code}, '${a.name}', 1.99, 10, 1.20);`)
    .join(''),
};

const walk = walkHarness('gw-dropout-');
const rows = (data, sql) => storedRows(data, 'vorsa/dati.mdb', sql);

// The label entry with the focus in the code field and no label requested.
async function openLabelEntry(url) {
  const page = await walk.newPage();
  await page.goto(url);
  await tap(page, 'Command3', 'ACCEDI');
  await tap(page, 'Command2', 'Frontalini');
  await tap(page, 'Command12', 'Inserisco Articoli');
  await waitText(page, 'totqw', '0');
  await waitFocus(page, 'eanw');
  return page;
}

// A scan as a scanner sends it: the code and Enter in one burst.
const scan = (page, article) => page.keyboard.type(`${article.ean}\n`);

// Each scanned article holds one label request, the label sequence numbers
// follow the order of the scans, and each has one audit record, in order.
function assertMarkedOnce(data, articles) {
  const marks = rows(data,
    "SELECT eanare, sta_eti, neti, flagean, CAST(taglia AS INTEGER) AS taglia FROM codean WHERE sta_eti = 'S' ORDER BY taglia");
  assert.deepEqual(marks.map((m) => m.eanare), articles.map((a) => a.ean));
  for (const mark of marks) assert.equal(mark.neti, 1, mark.eanare);
  // An article with one code takes two numbers (see MarkArticle).
  assert.deepEqual(marks.map((m) => m.taglia), articles.map((_, i) => 2 * (i + 1)));
  const audit = rows(data,
    "SELECT numero FROM gw_registro WHERE documento = 'RICHIESTA ETICHETTE' ORDER BY rowid");
  assert.deepEqual(audit.map((r) => Number(r.numero)), articles.map((a) => a.code));
}

describe('a terminal through a Wi-Fi dropout', { timeout: 2 * TEST_TIMEOUT }, () => {
  test('30 scans, 10 s offline in the middle: each marked once, in order', { timeout: TEST_TIMEOUT },
    async () => {
      const store = await walk.startStore('dropout', FIXTURE);
      const page = await openLabelEntry(store.url);
      const status = page.locator('#status');

      for (const article of ARTICLES.slice(0, 10)) await scan(page, article);
      await waitText(page, 'totqw', '10');

      await page.context().setOffline(true);
      const offlineSince = Date.now();
      for (const article of ARTICLES.slice(10, 20)) await scan(page, article);
      // The page says it has no network and counts the scans waiting.
      await status.filter({ hasText: 'Senza rete – 10 letture in attesa' })
        .waitFor({ state: 'visible' });
      await sleep(Math.max(0, OFFLINE_MS - (Date.now() - offlineSince)));
      assert.equal(await page.locator('[data-name="totqw"]').inputValue(), '10');
      await page.context().setOffline(false);

      for (const article of ARTICLES.slice(20)) await scan(page, article);
      await waitText(page, 'totqw', '30');
      await waitText(page, 'eanw', '');
      await status.waitFor({ state: 'hidden' });
      assert.equal(await page.locator('#box').isHidden(), true, 'no message box');

      assertMarkedOnce(store.data, ARTICLES);
      await page.close();
    });

  test('an answer lost after its scan was applied: the scan is stored once', { timeout: TEST_TIMEOUT },
    async () => {
      const store = await walk.startStore('lost-answer', FIXTURE);
      const page = await openLabelEntry(store.url);
      const [first, second] = ARTICLES;

      // The network is down while the first scan is read, so that the whole
      // scan travels in one request once it is back. That request reaches
      // the server, which applies it; its answer never reaches the page.
      let down = true;
      let scanStart = Infinity;  // the sequence number of its first event
      let cut = null;
      const sent = [];
      await page.route('**/api/events', async (route) => {
        const events = route.request().postDataJSON().events;
        const seqs = events.map((e) => e.seq);
        if (down) {
          scanStart = Math.min(scanStart, ...seqs);
          await route.abort('internetdisconnected');
          return;
        }
        sent.push(seqs);
        const enter = events.find((e) => e.type === 'key' && e.code === 13);
        if (!cut && enter) {
          const answer = await (await route.fetch()).json();
          cut = { seqs, enter: enter.seq, applied: answer.seq };
          await route.abort('connectionreset');
          return;
        }
        await route.continue();
      });

      await scan(page, first);
      down = false;
      // Applied twice, the scan would find its article marked: a message box.
      await page.waitForFunction(() => !document.getElementById('box').hidden ||
        document.querySelector('[data-name="totqw"]')?.value === '1', null, { polling: 100 });
      assert.equal(await page.locator('#box').isHidden(), true, 'no message box');
      assert.ok(cut, 'an answer was cut');
      assert.equal(cut.seqs[0], scanStart, 'the cut request held the whole scan');
      assert.ok(cut.applied >= cut.enter, 'the server applied the scan whose answer was cut');
      assert.ok(sent.slice(1).some((seqs) => seqs.includes(cut.enter)), 'the page sent it again');

      await scan(page, second);
      await waitText(page, 'totqw', '2');
      assert.equal(await page.locator('#box').isHidden(), true, 'no message box');
      assertMarkedOnce(store.data, [first, second]);
      await page.close();
    });
});
