// Fitting a screen to the phone it is drawn on. A screen keeps its layout,
// scaled evenly so that the whole form fits the page's width and height;
// then its small fonts and buttons would be hard to read and to hit, so text
// keeps a legible minimum and every tap target a minimum size. A control
// grown to its minimum never covers a neighbour: the design's coordinates go
// through two stretch maps, one per axis, that open the rows and columns
// where a control needs room, so that whatever lies below or beside it moves
// along (a map that never goes back keeps apart what the design keeps
// apart). The scale is then lowered until the stretched form fits the page,
// and the height still left goes to the grids, which show more rows.
'use strict';

window.gwLayout = (() => {
  const TWIPS_PER_POINT = 20;
  const MIN_TARGET_PX = 44;
  const MIN_FIELD_TEXT_PX = 14;  // text boxes and grids
  const MIN_TEXT_PX = 12;        // labels, captions, title bands
  const MIN_ROW_PX = 44;
  const LINE = 1.2;              // line height, in font sizes
  const BUTTON_PAD_PX = 8;
  const BOTTOM_MARGIN_TWIPS = 60;

  // Words shown with a picture that has no caption of its own.
  const PICTURE_WORDS = {
    exit: 'Uscita', confirm: 'Conferma', back: 'Indietro', view: 'Vedo', print: 'Stampa',
    delete: 'Elimina', plus: 'Aggiungi', minus: 'Togli', search: 'Cerca',
  };

  // A button that runs nothing is a title band, not a tap target.
  const isBand = (c) => c.kind === 'button' && !c.click && !c.dblclick;
  const isTarget = (c) =>
    (c.kind === 'button' && !isBand(c)) || c.kind === 'checkbox' || c.kind === 'textbox';

  const minTextPx = (c) => (c.kind === 'textbox' || c.kind === 'grid' ? MIN_FIELD_TEXT_PX : MIN_TEXT_PX);
  const textPx = (c, scale) => Math.max(c.font.size * TWIPS_PER_POINT * scale, minTextPx(c));

  // The words a button shows: its caption, else what its picture stands for.
  function buttonWords(c) {
    if (c.caption) return c.caption;
    if (!c.picture || c.picture === 'logo') return '';
    return c.tooltip || PICTURE_WORDS[c.picture] || '';
  }

  // f(y) = y * scale + the extra px opened at the breakpoints up to y.
  class StretchMap {
    constructor(scale) {
      this.scale = scale;
      this.extra = new Map();
    }
    at(twips) {
      let sum = 0;
      for (const [point, px] of this.extra) if (point <= twips) sum += px;
      return twips * this.scale + sum;
    }
    // Opens `px` at `point`: what starts there or after moves by it.
    open(point, px) {
      if (px > 0) this.extra.set(point, (this.extra.get(point) || 0) + px);
    }
    // Makes [start, end) at least `least` px long, opening room at its end.
    ensure(start, end, least) {
      this.open(end, least - (this.at(end) - this.at(start)));
    }
  }

  // Where each control lies in the design, in twips from the form's corner.
  function absolute(form) {
    const byName = new Map(form.controls.map((c) => [c.name, c]));
    const at = new Map();
    const place = (c) => {
      if (at.has(c.name)) return at.get(c.name);
      const parent = c.container && byName.get(c.container);
      const origin = parent ? place(parent) : { left: 0, top: 0 };
      const box = { left: origin.left + c.left, top: origin.top + c.top };
      box.right = box.left + c.width;
      box.bottom = box.top + c.height;
      at.set(c.name, box);
      return box;
    };
    form.controls.forEach(place);
    return at;
  }

  // Neighbouring fields drawn a few twips over each other in the design
  // would overlap as tap targets: the first gives way to the second.
  function trimOverlaps(shown, at) {
    const boxes = shown.filter((c) => isTarget(c) || c.kind === 'grid').map((c) => at.get(c.name));
    const across = (a, b, from, to) => Math.min(a[to], b[to]) - Math.max(a[from], b[from]);
    for (const a of boxes) {
      for (const b of boxes) {
        if (a === b) continue;
        const rows = across(a, b, 'top', 'bottom');
        const cols = across(a, b, 'left', 'right');
        if (rows <= 0 || cols <= 0) continue;
        const width = Math.min(a.right - a.left, b.right - b.left);
        const height = Math.min(a.bottom - a.top, b.bottom - b.top);
        if (b.left > a.left && cols <= width / 4) a.right = b.left;
        else if (b.top > a.top && rows <= height / 4) a.bottom = b.top;
      }
    }
  }

  // The least width and height a shown control needs at `scale`.
  function needs(c, scale, measure) {
    const text = textPx(c, scale);
    const font = { ...c.font, px: text };
    let width = 0;
    let height = 0;
    if (isTarget(c)) [width, height] = [MIN_TARGET_PX, MIN_TARGET_PX];
    if (c.kind === 'textbox') height = Math.max(height, text * 1.3 + 6);
    if (c.kind === 'button') {
      const words = buttonWords(c);
      const room = Math.max(c.width * scale, width) - BUTTON_PAD_PX;
      const longest = Math.max(0, ...words.split(/\s+/).map((w) => measure(w, font)));
      const lines = words ? Math.max(1, Math.ceil(measure(words, font) / room)) : 0;
      width = Math.max(width, Math.min(longest + BUTTON_PAD_PX, c.width * scale * 1.5));
      const picture = c.picture && c.picture !== 'logo' ? Math.min(24, c.height * scale * 0.4) : 0;
      height = Math.max(height, lines * text * LINE + picture + BUTTON_PAD_PX);
    }
    if (c.kind === 'label' || c.kind === 'checkbox') height = Math.max(height, text * 1.3);
    if (c.kind === 'grid') height = Math.max(height, 2 * Math.max(text * 1.5, MIN_ROW_PX) + 4);
    return { width, height };
  }

  // A maximised form's design height is the designer's screen, not its
  // content: below its lowest control it holds nothing.
  function contentHeight(form, shown, at) {
    if (!shown.length) return form.height;
    return Math.max(...shown.map((c) => at.get(c.name).bottom)) + BOTTOM_MARGIN_TWIPS;
  }

  function stretch(form, shown, at, scale, measure) {
    const x = new StretchMap(scale);
    const y = new StretchMap(scale);
    const wants = shown.map((c) => ({ c, box: at.get(c.name), need: needs(c, scale, measure) }));
    for (const w of [...wants].sort((a, b) => a.box.right - b.box.right))
      x.ensure(w.box.left, w.box.right, w.need.width);
    for (const w of [...wants].sort((a, b) => a.box.bottom - b.box.bottom))
      y.ensure(w.box.top, w.box.bottom, w.need.height);
    const right = Math.max(form.width, ...shown.map((c) => at.get(c.name).right));
    return { x, y, width: x.at(right), height: y.at(contentHeight(form, shown, at)) };
  }

  // The layout of `form` on a page of `pageWidth` × `pageHeight` px, with
  // `titleTwips` of caption bar above the controls and `reserve` px left
  // free at the page's foot (for a button of the page's own). `measure(text,
  // font)` gives a text's width in px. Returns the scale, the form's size,
  // the caption bar's height and each control's box relative to its
  // container.
  function fit(form, pageWidth, fullHeight, titleTwips, measure, reserve = 0) {
    const pageHeight = fullHeight - reserve;
    const shown = form.controls.filter((c) => c.shown && c.kind !== 'drivelist');
    const at = absolute(form);
    trimOverlaps(shown, at);
    const titlePx = (s) => (titleTwips ? Math.max(titleTwips * s, MIN_TEXT_PX * 1.6) : 0);
    const height = contentHeight(form, shown, at);
    let scale = Math.min(pageWidth / form.width, pageHeight / height);
    const floor = scale * 0.6;
    let maps = stretch(form, shown, at, scale, measure);
    for (let i = 0; i < 8; i++) {
      const extraX = maps.width - scale * form.width;
      const extraY = maps.height - scale * height;
      const room = Math.min((pageWidth - extraX) / form.width,
        (pageHeight - titlePx(scale) - extraY) / height);
      if (room >= scale * 0.999 || scale <= floor) break;
      scale = Math.max(room, floor);
      maps = stretch(form, shown, at, scale, measure);
    }

    // The height left goes to the grids of the form itself, shared among
    // the bands they end on.
    const spare = pageHeight - titlePx(scale) - maps.height;
    const grids = shown.filter((c) => c.kind === 'grid' && !c.container);
    const ends = [...new Set(grids.map((c) => at.get(c.name).bottom))];
    if (spare > 1 && ends.length) {
      for (const end of ends) maps.y.open(end, spare / ends.length);
      maps.height += spare;
    }

    const boxes = {};
    for (const c of form.controls) {
      const box = at.get(c.name);
      const origin = c.container && at.get(c.container);
      const left = maps.x.at(box.left) - (origin ? maps.x.at(origin.left) : 0);
      const top = maps.y.at(box.top) - (origin ? maps.y.at(origin.top) : 0);
      boxes[c.name] = {
        left, top,
        width: maps.x.at(box.right) - maps.x.at(box.left),
        height: maps.y.at(box.bottom) - maps.y.at(box.top),
      };
    }
    return { scale, width: maps.width, height: maps.height, title: titlePx(scale), boxes };
  }

  // Column widths in px for a grid `available` px wide: the design's widths,
  // then each column cut by its text widened while the grid has room, and
  // what room is left given to the column of the widest text.
  function gridWidths(designPx, textWidths, available) {
    const widths = designPx.slice();
    let room = available - widths.reduce((sum, w) => sum + w, 0);
    const cut = widths.map((w, i) => ({ i, by: textWidths[i] - w }))
      .filter((d) => widths[d.i] > 0 && d.by > 0).sort((a, b) => a.by - b.by);
    for (const { i, by } of cut) {
      if (room <= 0) break;
      const more = Math.min(by, room);
      widths[i] += more;
      room -= more;
    }
    if (room > 0) {
      // The fixed first column holds row marks, not text to read.
      let widest = -1;
      widths.forEach((w, i) => {
        if (w > 0 && i > 0 && (widest < 0 || textWidths[i] > textWidths[widest])) widest = i;
      });
      if (widest < 0 && widths[0] > 0) widest = 0;
      if (widest >= 0) widths[widest] += room;
    }
    return widths;
  }

  return { MIN_ROW_PX, MIN_TEXT_PX, fit, gridWidths, textPx, isBand, buttonWords };
})();
