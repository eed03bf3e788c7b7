// Every screen the demo store reaches, on a phone of 360 x 640 and one of
// 480 x 800 px, with touch: each screen fits the page without scrolling,
// its tap targets are at least 44 x 44 px and never overlap, text is at
// least 14 px in grids and text boxes and 12 px elsewhere, picture buttons
// carry a word and an aria-label, and no grid cell is cut while its grid
// has room. Each walk starts from the start screen in a tab of its own; a
// screenshot of every screen is kept in GW_ARTIFACTS/screens/.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { cell, control, storedRows, tap, waitFocus, walkHarness } from './walk_harness.mjs';

const TEST_TIMEOUT = 280000;
const SIZES = [[360, 640], [480, 800]];
const walk = walkHarness('gw-screens-');
const SCREENS = ['morvim', 'MainOrd', 'morvi01', 'morvi02', 'morvi03', 'cnford', 'morvi04', 'morvi05',
  'morvi06', 'MainDoc', 'morvi01b', 'morvi07', 'morvi08', 'morvi10', 'morvi08b', 'sco01', 'sco02',
  'morvi05er', 'sco03', 'sco04', 'sco05', 'morvif', 'plov07', 'morvi01f', 'morvi02f', 'morvi03f',
  'cnfordf', 'plov08', 'plov10', 'plov09', 'morvi01r', 'morvi02r', 'morvi03r', 'cnfordr'];

// The walks, each from the start screen: a step taps a button (by name and
// caption), a grid cell, scans a code into the focused field, answers a
// message box or checks the screen in front under a name.
const tapTo = (name, caption, form) => ({ tap: [name, caption], form });
const check = (label) => ({ check: label });

function walks(codes) {
  const accedi = tapTo('Command3', 'ACCEDI', 'morvim');
  const altri = tapTo('Command6', 'ALTRI', 'morvif');
  return [
    [check('start'), accedi, check('start-menus')],
    [accedi, tapTo('Command12', 'Ordini', 'MainOrd'), check('orders'),
      tapTo('Command12', 'SALA', 'morvi01'), check('order-menu'),
      tapTo('Command12', 'Inserisco Articoli', 'morvi02'), check('order-entry'),
      { scan: codes.article, focus: 'quanw' }, check('order-entry-article')],
    [accedi, tapTo('Command12', 'Ordini', 'MainOrd'), tapTo('Command12', 'SALA', 'morvi01'),
      tapTo('Command13', 'Vedo Ordine', 'morvi03'), check('order-view')],
    [accedi, tapTo('Command12', 'Ordini', 'MainOrd'), tapTo('Command12', 'SALA', 'morvi01'),
      tapTo('Command2', 'Confermo Ordine', 'cnford'), check('order-confirm')],
    [accedi, tapTo('Command13', 'Inventario', 'morvi04'), check('inventory-menu'),
      tapTo('Command4', '1'), tapTo('Command12', 'Inserisco Articoli', 'morvi05'),
      check('inventory-entry'), { scan: codes.article, focus: 'quanw' },
      check('inventory-entry-article')],
    [accedi, tapTo('Command13', 'Inventario', 'morvi04'), tapTo('Command4', '1'),
      tapTo('Command13', 'Vedo Inventario', 'morvi06'), check('inventory-view')],
    [accedi, tapTo('Command13', 'Inventario', 'morvi04'), tapTo('Command4', '1'),
      tapTo('Command2', 'Confermo Inventario'), check('inventory-confirm-panel')],
    [accedi, tapTo('Command10', 'Documenti', 'MainDoc'), check('documents'),
      tapTo('Command12', 'DISTRUZIONE', 'morvi01b'), check('document-menu')],
    [accedi, tapTo('Command2', 'Frontalini', 'morvi07'), check('labels-menu'),
      tapTo('Command12', 'Inserisco Articoli', 'morvi08'), check('label-requests'),
      { scan: codes.article, focus: 'eanw' }, check('label-requests-scanned')],
    [accedi, tapTo('Command2', 'Frontalini', 'morvi07'),
      tapTo('Command13', 'Vedo Articoli', 'morvi10'), check('label-list')],
    [accedi, tapTo('Command2', 'Frontalini', 'morvi07'),
      tapTo('Command2', 'Controllo/Modifica Prezzi', 'morvi08b'), check('price-change'),
      { scan: codes.article, focus: 'nuovopvw' }, check('price-change-article')],
    [accedi, tapTo('Command7', 'Scontrini', 'sco01'), check('receipts-menu'),
      tapTo('Command12', 'Inserisco Articoli', 'sco02'), check('receipt-entry'),
      { scan: codes.unknown, focus: 'eanw' }, tapTo('Command5', 'Conferma', 'morvi05er'),
      check('receipt-unknown-code')],
    [accedi, tapTo('Command7', 'Scontrini', 'sco01'),
      tapTo('Command13', 'Vedo Scontrini', 'sco03'), check('receipt-list'),
      { cell: ['ord', 1, 2], form: 'sco04' }, check('receipt-detail')],
    [accedi, tapTo('Command7', 'Scontrini', 'sco01'),
      tapTo('Command3', 'Elimino Scontrino', 'sco05'), check('receipt-delete')],
    [altri, check('supplier-menu'), tapTo('Command12', 'Ordine a fornitore', 'plov07'),
      check('supplier-orders-menu'), tapTo('Command2', 'Nuovo Ordine', 'morvi01f'),
      check('supplier-order-menu'), tapTo('Command12', 'Inserisco Articoli', 'morvi02f'),
      check('supplier-order-entry'), { scan: codes.article, focus: 'eanw' },
      check('supplier-order-entry-scanned')],
    [altri, tapTo('Command12', 'Ordine a fornitore', 'plov07'),
      tapTo('Command2', 'Nuovo Ordine', 'morvi01f'), tapTo('Command13', 'Vedo Ordine', 'morvi03f'),
      check('supplier-order-view')],
    [altri, tapTo('Command12', 'Ordine a fornitore', 'plov07'),
      tapTo('Command2', 'Nuovo Ordine', 'morvi01f'), tapTo('Command2', 'Confermo Ordine', 'cnfordf'),
      check('supplier-order-confirm')],
    [altri, tapTo('Command12', 'Ordine a fornitore', 'plov07'),
      tapTo('Command13', 'Ordini in corso', 'plov08'), check('supplier-order-list'),
      { cell: ['ord', 1, 1] }, tapTo('Command5', '', 'plov10'), check('supplier-order-detail'),
      { cell: ['ord', 1, 1] }, tapTo('Command5', '', 'plov09'), check('supplier-order-receive')],
    [altri, tapTo('Command13', 'Gestione Resi', 'morvi01r'), check('returns-menu'),
      tapTo('Command12', 'Inserisco Articoli', 'morvi02r'), check('return-entry')],
    [altri, tapTo('Command13', 'Gestione Resi', 'morvi01r'),
      tapTo('Command13', 'Vedo Resi', 'morvi03r'), check('return-view')],
    [altri, tapTo('Command13', 'Gestione Resi', 'morvi01r'),
      tapTo('Command2', 'Confermo Resi', 'cnfordr'), check('return-confirm')],
    [altri, tapTo('Command7', 'Ricevimento merci', 'morvi01b'), check('goods-received-menu'),
      tapTo('Command12', 'Inserisco Articoli', 'morvi05'), check('goods-received-entry')],
  ];
}

// The rules, checked in the page on every control that shows.
function problemsOnScreen() {
  const problems = [];
  const page = { width: innerWidth, height: innerHeight };
  const name = (el) => el.dataset.name || el.id || el.tagName;
  const shows = (el) => el.getClientRects().length > 0 &&
    getComputedStyle(el).visibility !== 'hidden';
  const fontPx = (el) => parseFloat(getComputedStyle(el).fontSize);
  // A control is within reach where a tap on its middle lands on it.
  const reachable = (el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && (hit === el || el.contains(hit));
  };
  const boxOpen = !document.getElementById('box').hidden;
  const controls = [...document.querySelectorAll('#screen .c')].filter(shows);
  const targets = [];
  for (const el of controls) {
    const r = el.getBoundingClientRect();
    if (r.left < -0.5 || r.top < -0.5 || r.right > page.width + 0.5 ||
        r.bottom > page.height + 0.5) {
      problems.push(`${name(el)} lies outside the page (${Math.round(r.left)},${Math.round(r.top)} ` +
        `${Math.round(r.width)}x${Math.round(r.height)})`);
    }
    const least = el.matches('.textbox, .grid') ? 14 : 12;
    if (fontPx(el) < least - 0.01) problems.push(`${name(el)}: text of ${fontPx(el)} px`);
    const target = el.matches('.button:not(.band), .checkbox, .textbox');
    if (target && (r.width < 43.5 || r.height < 43.5)) {
      problems.push(`${name(el)}: tap target of ${Math.round(r.width)}x${Math.round(r.height)} px`);
    }
    if (el.matches('.button') && el.querySelector('.pic svg')) {
      if (!el.querySelector('.cap').textContent.trim()) problems.push(`${name(el)}: picture without a word`);
      if (!el.getAttribute('aria-label')) problems.push(`${name(el)}: picture without an aria-label`);
    }
    if (el.matches('.grid')) {
      const table = el.querySelector('table');
      const room = table.getBoundingClientRect().width < el.clientWidth - 1;
      for (const row of el.querySelectorAll('tr')) {
        const h = row.getBoundingClientRect().height;
        if (h < 43.5) problems.push(`${name(el)}: row of ${Math.round(h)} px`);
        for (const c of row.cells) {
          if (fontPx(c) < 13.99) problems.push(`${name(el)}: cell text of ${fontPx(c)} px`);
          if (room && c.scrollWidth > c.clientWidth + 1) {
            problems.push(`${name(el)}: "${c.textContent}" cut while the grid has room`);
          }
        }
      }
    }
    if ((target || el.matches('.grid')) && !boxOpen && reachable(el)) targets.push([el, r]);
  }
  const keyboard = document.getElementById('keyboard');
  if (shows(keyboard) && !boxOpen) targets.push([keyboard, keyboard.getBoundingClientRect()]);
  for (let i = 0; i < targets.length; i++) {
    for (let j = i + 1; j < targets.length; j++) {
      const [a, ra] = targets[i];
      const [b, rb] = targets[j];
      const w = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
      const h = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
      if (w > 0.5 && h > 0.5) problems.push(`${name(a)} and ${name(b)} overlap`);
    }
  }
  for (const b of document.querySelectorAll('.overlay:not([hidden]) button, .overlay:not([hidden]) input')) {
    const r = b.getBoundingClientRect();
    if (r.width < 43.5 || r.height < 43.5) {
      problems.push(`${name(b)}: tap target of ${Math.round(r.width)}x${Math.round(r.height)} px`);
    }
  }
  if (document.scrollingElement.scrollHeight > page.height + 1 ||
      document.scrollingElement.scrollWidth > page.width + 1) {
    problems.push('the page scrolls');
  }
  return problems;
}

const front = (page) => page.evaluate(() => document.getElementById('screen').dataset.form || '');

async function waitFront(page, form) {
  await page.waitForFunction((f) => document.getElementById('screen').dataset.form === f, form);
}

// Gives the client time to draw the server's last answer.
async function settle(page) {
  await page.waitForTimeout(300);
}

async function step(page, s) {
  if (s.tap) await tap(page, ...s.tap);
  if (s.cell) await cell(page, ...s.cell).click();
  if (s.scan) {
    await waitFocus(page, 'eanw');
    await page.keyboard.type(`${s.scan}\n`);
  }
  if (s.form) await waitFront(page, s.form);
  if (s.focus) await waitFocus(page, s.focus);
  await settle(page);
}

describe('every screen of the demo fits the phone', { timeout: 2 * TEST_TIMEOUT }, () => {
  let store;
  let codes;

  test('the demo store serves', { timeout: TEST_TIMEOUT }, async () => {
    store = await walk.startStore('demo', {}, undefined, ['--demo', 'on']);
    const [article] = storedRows(store.data, 'vorsa/dati.mdb',
      "SELECT c.eanare AS ean FROM codean c JOIN listi01 l ON l.codart = c.codare " +
      "WHERE c.eanare LIKE '80%' ORDER BY c.eanare LIMIT 1");
    codes = { article: article.ean, unknown: '8009999999994' };
  });

  for (const [width, height] of SIZES) {
    test(`at ${width} x ${height}`, { timeout: TEST_TIMEOUT }, async () => {
      assert.ok(store, 'the demo store serves');
      const shots = path.join(process.env.GW_ARTIFACTS || 'artifacts', 'screens', `${width}x${height}`);
      mkdirSync(shots, { recursive: true });
      const found = {};
      const seen = new Set();
      for (const [number, route] of walks(codes).entries()) {
        const page = await walk.newPage();
        await page.setViewportSize({ width, height });
        let at = `walk ${number + 1}`;
        try {
          await page.goto(store.url);
          await control(page, 'Command3').waitFor({ state: 'visible' });
          for (const s of route) {
            if (!s.check) {
              at = `walk ${number + 1}, after ${s.check ? '' : JSON.stringify(s)}`;
              await step(page, s);
              continue;
            }
            await settle(page);
            seen.add(await front(page));
            await page.screenshot({ path: path.join(shots, `${s.check}.png`) });
            const problems = await page.evaluate(problemsOnScreen);
            if (problems.length) found[s.check] = problems;
          }
        } catch (error) {
          found[at] = [error.message.split('\n')[0]];
        }
        await page.close();
      }
      assert.deepEqual(found, {}, `the rules hold on every screen at ${width} x ${height}`);
      assert.deepEqual(SCREENS.filter((name) => !seen.has(name)), [], 'every screen is walked');
    });
  }
});
