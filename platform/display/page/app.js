// The page: the menu of sub-items, and the open form drawn as its window: the
// caption, the toolbar's bands docked across the top, the status bar at the
// bottom, and between them the controls placed by their twips geometry inside
// their frames and tab pages. The person's input goes to the server as the
// form model's input lines; the change feed updates the drawn controls in place.
// A program the form starts is a window of its own above its caller (the
// caller veiled while it is modal): input goes to the top window, naming it
// by its "form" id, and its caller is drawn again when it closes.
"use strict";
(() => {
  const token = document.querySelector('meta[name="orv-token"]').content;
  const $ = (id) => document.getElementById(id);
  const px = (twips) => Math.round(twips / 15) + "px";
  let socket = null;
  let model = null;      // the open form's description, kept up to date by the change feed
  let code = null;       // the open sub-item
  let views = new Map(); // control name -> {ctl, el, input}
  let focusing = false;  // the page itself moves the focus: nothing is sent
  let pending = 0;       // inputs sent whose reply has not come back yet
  let shift = 0;         // twips between the window's client top and the top of its topmost control
  let dirty = false;     // the person changed something since the form opened
  let winEl = null;      // the drawn window of `model`, the top one
  let winId = null;      // its window id
  let below = [];        // the windows under the top one, bottom first: {model, views, shift, winEl, winId, depth}
  let depth = 0;         // how many windows stand under the current one
  let swapped = false;   // a window under the top one is the current one for a while (inWindow)

  // The notice line: what went wrong, or (info) what a command did or why it
  // cannot do it here.
  function notice(text, info) {
    const n = $("notice");
    n.textContent = text;
    n.hidden = !text;
    n.classList.toggle("info", !!info);
  }

  function send(message) {
    if (!socket || socket.readyState !== WebSocket.OPEN) {
      notice("La connessione con il server è chiusa: ricaricare la pagina.");
      return;
    }
    // Input goes to the window on top; the form's own window is the default.
    if (message.input && message.input !== "answer" && below.length) message = Object.assign({ form: winId }, message);
    socket.send(JSON.stringify(message));
    // Every input but a message box's answer gets one reply ("ok" true or false).
    if (message.input && message.input !== "answer") pending++;
    if (message.input && !["focus", "tab", "answer", "describe"].includes(message.input)) dirty = true;
  }
  const input = (op, control, extra) => send(Object.assign({ input: op, control: control }, extra || {}));

  // A caption with its accelerator: "&R" underlines the R and makes Alt+R its
  // key, "&&" is a plain "&".
  function caption(el, text) {
    el.replaceChildren();
    let key = "";
    const parts = String(text || "").split(/(&&|&.)/);
    for (const part of parts) {
      if (part === "&&") el.append("&");
      else if (part.length === 2 && part[0] === "&") {
        const u = document.createElement("u");
        u.textContent = part[1];
        el.append(u);
        if (!key) key = part[1].toLowerCase();
      } else if (part) el.append(part);
    }
    return key;
  }
  const plain = (text) => String(text || "").replace(/&(&?)/g, "$1");

  // ---- menu ------------------------------------------------------------------
  function showMenu(items) {
    const ul = $("items");
    ul.replaceChildren();
    for (const item of items) {
      const li = document.createElement("li");
      const b = document.createElement("button");
      b.textContent = item.caption || item.code;
      b.dataset.code = item.code;
      b.addEventListener("click", () => {
        if (model) return notice("Chiudere prima la finestra aperta.");
        send({ open: item.code });
      });
      li.append(b);
      ul.append(li);
    }
    if (!items.length) ul.textContent = "Nessuna voce può essere aperta.";
  }

  // ---- drawing ---------------------------------------------------------------
  // Docked controls (the toolbar across the top, the status bar at the bottom)
  // take no place of their own; the others stand in the window's surface, whose
  // top is the topmost control's.
  const DOCKED = { ActiveBar: true, StatusBar: true };

  function place(view) {
    const c = view.ctl, el = view.el;
    if (DOCKED[c.class]) return;
    el.style.left = px(c.left);
    el.style.top = px(c.top - (view.onSurface ? shift : 0));
    el.style.width = px(c.width);
    el.style.height = px(c.height);
    makeRoom(view);
  }

  function element(c) {
    let el, inputEl = null;
    switch (c.class) {
      case "TextBox": {
        el = document.createElement("span");
        el.className = "field";
        inputEl = document.createElement("input");
        inputEl.type = "text";
        inputEl.id = "ctl-" + c.name;
        inputEl.addEventListener("input", () => { inputEl.dataset.dirty = "1"; });
        inputEl.addEventListener("change", () => {
          delete inputEl.dataset.dirty;
          input("text", c.name, { value: inputEl.value });
        });
        // F3 opens the field's lookup, as the button beside it does.
        inputEl.addEventListener("keydown", (e) => {
          if (e.key === "F3" && views.get(c.name).ctl.lookup) { e.preventDefault(); lookup(c.name); }
        });
        const find = document.createElement("button");
        find.type = "button";
        find.className = "lookup";
        find.tabIndex = -1;
        find.textContent = "…";
        find.title = "Ricerca (F3)";
        find.setAttribute("aria-label", "Ricerca");
        find.addEventListener("click", () => lookup(c.name));
        el.append(inputEl, find);
        break;
      }
      case "CheckBox": {
        el = document.createElement("label");
        el.className = "check";
        inputEl = document.createElement("input");
        inputEl.type = "checkbox";
        inputEl.addEventListener("click", (e) => {
          e.preventDefault(); // the model decides; the feed ticks it
          input("tick", c.name, { value: views.get(c.name).ctl.value === 1 ? 0 : 1 });
        });
        el.append(inputEl, document.createElement("span"));
        break;
      }
      case "ComboBox":
        el = inputEl = document.createElement("select");
        el.id = "ctl-" + c.name;
        el.addEventListener("change", () => input("choose", c.name, { value: el.selectedIndex - 1 }));
        break;
      case "CommandButton":
        el = inputEl = document.createElement("button");
        el.type = "button";
        el.addEventListener("click", () => input("click", c.name));
        break;
      case "Frame": {
        el = document.createElement("div");
        el.className = "frame";
        el.setAttribute("role", "group");
        const legend = document.createElement("span");
        legend.className = "legend";
        el.append(legend);
        break;
      }
      case "Label":
        el = document.createElement("label");
        el.className = "label";
        break;
      case "SSTab":
        el = document.createElement("div");
        el.className = "sstab";
        break;
      case "ActiveBar":
        el = document.createElement("div");
        el.className = "toolbar";
        el.setAttribute("role", "toolbar");
        break;
      case "StatusBar":
        el = document.createElement("div");
        el.className = "statusbar";
        break;
      case "clsGridDettWeb":
        el = document.createElement("div");
        el.className = "grid";
        break;
      default:
        // A grid or control of another kind: an empty box of its size.
        el = document.createElement("div");
        el.className = "box";
    }
    el.classList.add("ctl");
    el.dataset.name = c.name;
    if (inputEl) {
      inputEl.dataset.control = c.name;
      // The person's move of the focus always goes to the server: while replies
      // are pending the model's active control may be out of date, and moving
      // the focus to the control that has it changes nothing there.
      inputEl.addEventListener("focus", () => {
        if (!focusing && model && c.class !== "CommandButton") input("focus", c.name);
      });
    }
    return { ctl: c, el: el, input: inputEl };
  }

  // ---- room for what the design's font gave room to --------------------------
  // A field's lookup button stands beside the box, which keeps its whole width
  // for its value: a control that starts where the box ends, on its line and
  // in its container, gives up the button's room at its left.
  const LOOKUP = 17; // px: the button and the gap before it
  function lookupRoom() {
    for (const v of views.values()) delete v.push;
    for (const v of views.values()) {
      const c = v.ctl;
      if (c.class !== "TextBox" || !c.lookup) continue;
      const right = c.left + c.width;
      for (const n of views.values()) {
        const o = n.ctl;
        if (o === c || DOCKED[o.class] || o.container !== c.container || o.page !== c.page) continue;
        if (o.top >= c.top + c.height || o.top + o.height <= c.top) continue;
        if (o.left < right - 15 || o.left >= right + LOOKUP * 15) continue;
        n.push = Math.max(n.push || 0, Math.ceil((right + LOOKUP * 15 - o.left) / 15));
      }
    }
  }
  function makeRoom(view) {
    if (!view.push) return;
    const c = view.ctl;
    view.el.style.left = Math.round(c.left / 15) + view.push + "px";
    view.el.style.width = Math.max(0, Math.round(c.width / 15) - view.push) + "px";
  }

  // A caption wider than its box in the page's font takes the narrow face,
  // then a smaller size, until it fits: the design's font was narrower.
  function fitCaptions() {
    for (const v of views.values()) {
      const c = v.ctl;
      const el = c.class === "CheckBox" ? v.el.lastChild : c.class === "Frame" ? v.el.firstChild
        : ["Label", "CommandButton"].includes(c.class) ? v.el : null;
      if (!el || !el.getClientRects().length) continue;
      el.classList.remove("narrow");
      el.style.fontSize = "";
      if (el.scrollWidth <= el.clientWidth) continue;
      el.classList.add("narrow");
      for (let size = 11; el.scrollWidth > el.clientWidth && size > 8; size -= 0.5) el.style.fontSize = size + "px";
    }
  }

  function lookup(name) {
    const v = views.get(name);
    if (v && v.input && v.input.dataset.dirty) {
      // What is typed is sent first, so that the lookup starts from it.
      delete v.input.dataset.dirty;
      input("text", name, { value: v.input.value });
    }
    input("lookup", name);
  }

  // Where the children of `c` go: a frame's inside, or one div per tab page
  // (a tab page's controls are placed from the tab control's own corner).
  function containerOf(c, view) {
    if (c.class === "Frame") {
      const inner = document.createElement("div");
      inner.className = "inner";
      view.el.append(inner);
      view.inside = () => inner;
    } else if (c.class === "SSTab") {
      const tabs = document.createElement("div");
      tabs.className = "tabs";
      tabs.setAttribute("role", "tablist");
      const sheet = document.createElement("div");
      sheet.className = "sheet";
      view.el.append(sheet, tabs);
      view.tabs = tabs;
      view.pages = c.pages.map(() => {
        const p = document.createElement("div");
        p.className = "page";
        p.setAttribute("role", "tabpanel");
        view.el.append(p);
        return p;
      });
      view.inside = (page) => view.pages[page] || view.el;
    }
  }

  function build() {
    views = new Map();
    const win = document.createElement("div");
    win.className = "window";
    // A second window of one form is told apart by its number: "frmX:2" is drawn as "form-frmX-2".
    win.id = "form-" + (depth ? String(winId).replace(/:/g, "-") : model.form);
    win.setAttribute("role", "dialog");
    const cap = document.createElement("div");
    cap.className = "caption";
    const client = document.createElement("div");
    client.className = "client";
    const bars = document.createElement("div");
    bars.className = "bars";
    const area = document.createElement("div");
    area.className = "area";
    const surface = document.createElement("div");
    surface.className = "surface";
    area.append(surface);
    const status = document.createElement("div");
    status.className = "status";
    client.append(bars, area, status);
    win.append(cap, client);
    const byName = new Map(model.controls.map((c) => [c.name, c]));
    const onSurface = (c) => !DOCKED[c.class] && (!c.container || (byName.get(c.container) || {}).class === "ActiveBar");
    const tops = model.controls.filter(onSurface).map((c) => c.top);
    shift = tops.length ? Math.max(0, Math.min(...tops) - 60) : 0;
    for (const c of model.controls) {
      const view = element(c);
      view.onSurface = onSurface(c);
      containerOf(c, view);
      views.set(c.name, view);
      const parent = c.container && views.get(c.container);
      if (c.class === "ActiveBar") bars.append(view.el);
      else if (c.class === "StatusBar") status.append(view.el);
      else (parent && parent.inside ? parent.inside(c.page) : surface).append(view.el);
    }
    // A label stands for the nearest input at its right on its line, in its container.
    const labelled = new Set();
    for (const c of model.controls) {
      if (c.class !== "Label") continue;
      const mid = c.top + c.height / 2;
      const next = model.controls
        .filter((x) => x.container === c.container && x.page === c.page && (x.class === "TextBox" || x.class === "ComboBox") &&
                       !labelled.has(x.name) && x.left >= c.left && x.top <= mid && x.top + x.height >= mid)
        .sort((a, b) => a.left - b.left)[0];
      if (next) {
        views.get(c.name).el.htmlFor = "ctl-" + next.name;
        views.get(next.name).label = views.get(c.name);
        views.get(c.name).labelFor = views.get(next.name);
        labelled.add(next.name);
      }
    }
    if (winEl && winEl.parentNode) winEl.replaceWith(win);
    else $("desk").append(win);
    winEl = win;
    if (depth) {
      // A started program stands above its caller, a little lower and to the right.
      win.classList.add("above");
      win.style.zIndex = String(10 + depth);
      win.style.left = px(depth * 300);
      win.style.top = px(depth * 450);
    }
    lookupRoom();
    updateForm();
    for (const c of model.controls) update(views.get(c.name));
    for (const v of views.values()) if (v.label) update(v);
    sizeArea();
    fitCaptions();
  }

  // The window is as high as its design, its working area what the caption
  // and the docked bars leave, and never lower than what it holds: toolbar
  // bands that wrap make the window higher.
  function sizeArea() {
    const win = winEl;
    if (!win || !model) return;
    const bars = win.querySelector(".bars"), status = win.querySelector(".status"), area = win.querySelector(".area");
    const barsDesign = model.controls.filter((c) => c.class === "ActiveBar" && c.visible)
      .reduce((h, c) => h + Math.min(c.height, 600) / 15, 0);
    let bottom = 0;
    for (const v of views.values()) {
      if (v.onSurface && v.ctl.visible) bottom = Math.max(bottom, (v.ctl.top - shift + v.ctl.height) / 15);
    }
    const chrome = win.querySelector(".caption").offsetHeight + 2;
    const room = model.height / 15 - chrome - Math.min(bars.offsetHeight, barsDesign) - status.offsetHeight;
    area.style.height = Math.round(Math.max(room, bottom + 4)) + "px";
  }

  function updateForm() {
    const win = winEl;
    if (!win || !model) return;
    win.querySelector(".caption").textContent = model.caption;
    win.style.width = px(model.width);
    win.classList.toggle("disabled", !model.enabled);
    if (swapped) return;
    document.title = model.caption;
    $("title").textContent = model.caption;
  }

  function tool(c, band, t, usable, inMenu) {
    let w;
    if (t.kind === "combo") {
      w = document.createElement("select");
      w.append(new Option("", ""), ...t.list.map((i) => new Option(i.text, i.itemData)));
      w.selectedIndex = t.listIndex + 1;
      w.setAttribute("aria-label", plain(t.caption || t.toolTipText));
      w.addEventListener("change", () =>
        send({ input: "toolChoose", control: c.name, band: band.name, tool: t.name, value: w.selectedIndex - 1 }));
    } else {
      w = document.createElement("button");
      w.type = "button";
      const key = caption(w, t.caption || t.toolTipText);
      if (key && !inMenu) w.accessKey = key;
      w.classList.toggle("on", !!t.checked);
      w.addEventListener("click", () => {
        closeMenus();
        send({ input: "tool", control: c.name, band: band.name, tool: t.name });
      });
    }
    w.dataset.tool = t.name;
    w.tabIndex = -1; // the toolbar is reached by mouse and accelerator, not by the form's Tab
    w.title = t.toolTipText || plain(t.caption);
    w.disabled = !usable || !t.enabled;
    w.classList.toggle("hidden", !t.visible);
    return w;
  }

  function closeMenus(except) {
    for (const m of document.querySelectorAll(".menu .items")) if (m !== except) m.hidden = true;
  }

  function grid(view, c, usable) {
    const table = document.createElement("table");
    const head = table.createTHead().insertRow();
    c.columns.forEach((col, i) => {
      const th = document.createElement("th");
      th.textContent = (c.headings || [])[i] || col;
      head.append(th);
    });
    const body = table.createTBody();
    c.rows.forEach((row, r) => {
      const tr = body.insertRow();
      row.forEach((value, i) => {
        const td = tr.insertCell();
        if (c.columns[i] === "flg_flag") {
          // The selection column ticks as the person ticks it: a cell input.
          const box = document.createElement("input");
          box.type = "checkbox";
          box.checked = ["1", "-1", "True"].includes(value);
          box.disabled = !usable || !c.editable;
          box.dataset.row = r + 1;
          box.setAttribute("aria-label", "Seleziona la riga " + (r + 1));
          box.addEventListener("click", (e) => {
            e.preventDefault();
            input("cell", c.name, { row: r + 1, column: "flg_flag", value: box.checked ? "1" : "0" });
          });
          td.append(box);
        } else td.textContent = value;
      });
    });
    view.el.replaceChildren(table);
  }

  function update(view) {
    const c = view.ctl, el = view.el, usable = model.enabled && c.enabled && c.available;
    place(view);
    el.classList.toggle("hidden", !c.visible || (!!view.labelFor && !view.labelFor.ctl.visible));
    // The caption of an input goes and comes with it.
    if (view.label) view.label.el.classList.toggle("hidden", !c.visible || !view.label.ctl.visible);
    el.classList.toggle("focus", !!c.focus);
    if (view.input) view.input.disabled = !usable;
    const tip = c.toolTipText || "";
    if (tip) el.title = tip; else el.removeAttribute("title");
    switch (c.class) {
      case "TextBox": {
        const box = view.input;
        // What the person is typing stays until it is sent (change), however
        // many replies touch the control meanwhile.
        if (!(box.dataset.dirty && document.activeElement === box)) {
          box.value = c.text;
          delete box.dataset.dirty;
        }
        box.maxLength = c.maxLength > 0 ? c.maxLength : 524288;
        box.readOnly = !!c.locked;
        el.classList.toggle("with-lookup", !!c.lookup);
        el.lastChild.disabled = !usable || !!c.locked;
        break;
      }
      case "CheckBox":
        view.input.checked = c.value === 1;
        view.input.indeterminate = c.value === 2;
        view.input.accessKey = caption(el.lastChild, c.caption);
        if (!tip) el.title = plain(c.caption);
        break;
      case "ComboBox": {
        const opts = [new Option("", "")].concat(c.list.map((i) => new Option(i.text, i.itemData)));
        el.replaceChildren(...opts);
        el.selectedIndex = c.listIndex + 1;
        break;
      }
      case "CommandButton":
        el.accessKey = caption(el, c.caption);
        break;
      case "Label":
        caption(el, c.caption);
        if (!tip) el.title = plain(c.caption);
        break;
      case "Frame":
        caption(el.firstChild, c.caption);
        el.firstChild.hidden = !c.caption.trim();
        if (c.caption.trim()) el.setAttribute("aria-label", plain(c.caption)); else el.removeAttribute("aria-label");
        el.classList.toggle("borderless", c.border === false);
        break;
      case "SSTab":
        view.tabs.replaceChildren(...c.pages.map((p, i) => {
          const b = document.createElement("button");
          b.type = "button";
          b.setAttribute("role", "tab");
          b.tabIndex = -1;
          caption(b, p.caption);
          b.className = i === c.tab ? "on" : "";
          b.setAttribute("aria-selected", i === c.tab ? "true" : "false");
          b.disabled = !usable || !p.enabled;
          b.classList.toggle("hidden", !p.visible);
          b.addEventListener("click", () => input("tab", c.name, { value: i }));
          return b;
        }));
        view.pages.forEach((p, i) => p.classList.toggle("hidden", i !== c.tab));
        break;
      case "ActiveBar": {
        // A menu the person has open stays open when its bar is drawn again.
        const open = el.querySelector(".menu .items:not([hidden])")?.parentElement.dataset.band;
        el.replaceChildren(...c.bands.map((band) => {
          const div = document.createElement("div");
          div.className = "band";
          div.dataset.band = band.name;
          const tools = band.tools.map((t) => tool(c, band, t, usable, !!band.caption));
          if (!band.caption) {
            div.append(...tools);
            div.classList.toggle("hidden", !band.tools.some((t) => t.visible));
            return div;
          }
          // A band with a caption is a menu: its tools open under its title.
          div.classList.add("menu");
          const title = document.createElement("button");
          title.type = "button";
          title.className = "title";
          title.tabIndex = -1;
          caption(title, band.caption);
          title.disabled = !usable;
          const list = document.createElement("div");
          list.className = "items";
          list.setAttribute("role", "menu");
          list.hidden = band.name !== open || !usable;
          list.append(...tools);
          title.addEventListener("click", (e) => {
            e.stopPropagation();
            closeMenus(list);
            list.hidden = !list.hidden;
          });
          div.append(title, list);
          return div;
        }));
        break;
      }
      case "StatusBar":
        el.replaceChildren(...c.panels.map((p) => {
          const s = document.createElement("span");
          s.textContent = p;
          return s;
        }));
        break;
      case "clsGridDettWeb":
        grid(view, c, usable);
        break;
    }
  }

  // Applies the change feed to the model and to the drawn controls.
  function applyChanges(changes) {
    let rebuild = false;
    const touched = [];
    let all = false;
    for (const ch of changes || []) {
      if (ch.form) {
        const was = model.enabled;
        Object.assign(model, ch.form);
        // The form enabled or disabled (a caller given back its window, say): every control follows.
        if (model.enabled !== was) all = true;
      }
      if (ch.control) {
        const c = model.controls.find((x) => x.name === ch.control);
        if (c) { Object.assign(c, ch.set); touched.push(c.name); } else { model.controls.push(ch.set); rebuild = true; }
      }
    }
    if (rebuild) return build();
    updateForm();
    for (const name of all ? [...views.keys()] : touched) update(views.get(name));
    sizeArea();
    fitCaptions();
    restoreFocus();
  }

  // Moves the page's focus to the form's active control, but only once every
  // input sent has had its reply: a reply to an older input must not pull the
  // focus back from a field the person has moved on to and is typing in.
  function restoreFocus() {
    if (pending > 0 || !$("overlay").hidden || swapped) return;
    const v = model.activeControl && views.get(model.activeControl);
    if (v && v.input && document.activeElement !== v.input && !v.input.disabled) {
      focusing = true;
      v.input.focus();
      focusing = false;
    }
  }

  // ---- message boxes and dialogs ---------------------------------------------
  // The buttons of each message-box style; the first is the default (Enter),
  // the cancel one is what Escape gives.
  const BUTTONS = [[[1, "OK"]], [[1, "OK"], [2, "Annulla"]], [[3, "Interrompi"], [4, "Riprova"], [5, "Ignora"]],
                   [[6, "Sì"], [7, "No"], [2, "Annulla"]], [[6, "Sì"], [7, "No"]], [[4, "Riprova"], [2, "Annulla"]]];
  const CANCEL = [1, 2, 3, 2, 7, 2];
  const DIALOGS = {
    file: (q) => ({ title: q.text === "save" ? "Salva con nome" : "Apri", label: "Nome del file" }),
    printer: () => ({ title: "Stampante", label: "Stampante" }),
    schedule: () => ({ title: "Pianificazione", label: "Data e ora di esecuzione" }),
    testcase: () => ({ title: "Test case", label: "Nome del test case" }),
  };
  let boxKeys = null;

  function showBox(q) {
    const box = $("box");
    box.replaceChildren();
    const cap = document.createElement("div");
    cap.className = "caption";
    cap.id = "box-caption";
    const row = document.createElement("div");
    row.className = "buttons";
    const answer = (value) => {
      $("overlay").hidden = true;
      boxKeys = null;
      send({ input: "answer", value: value });
    };
    let enter = null, escape = null, first = null;
    const button = (label, value) => {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = label;
      if (typeof value === "number") b.dataset.answer = value;
      b.addEventListener("click", () => answer(typeof value === "function" ? value() : value));
      row.append(b);
      return b;
    };
    if (q.kind === "msgbox" || q.kind === "notice") {
      cap.textContent = q.title || (model && model.caption) || "";
      const text = document.createElement("div");
      text.className = "text";
      text.id = "box-text";
      text.textContent = q.text;
      box.append(cap, text);
      const style = BUTTONS[q.buttons] ? q.buttons : 0;
      for (const [value, label] of BUTTONS[style]) {
        const b = button(label, value);
        if (!first) first = b;
      }
      enter = () => first.click();
      escape = () => answer(CANCEL[style]);
    } else if (q.kind === "lookup") {
      // The rows found, one a line ("N: values"): a click, or Enter on the one
      // chosen, takes it; Annulla takes none.
      cap.textContent = "Ricerca" + (q.title ? ": " + q.title : "");
      const list = document.createElement("select");
      list.size = 10;
      list.className = "list";
      list.setAttribute("aria-label", "Righe trovate");
      for (const line of String(q.text).split("\n").filter(Boolean)) {
        const at = line.indexOf(":");
        list.append(new Option(line.slice(at + 1).trim(), line.slice(0, at)));
      }
      list.selectedIndex = 0;
      list.addEventListener("dblclick", () => answer(Number(list.value)));
      box.append(cap, list);
      first = list;
      button("OK", () => Number(list.value));
      button("Annulla", 0);
      enter = () => answer(Number(list.value));
      escape = () => answer(0);
    } else {
      // A file, printer, schedule or test-case dialog: the text the person confirms.
      // The question's own title, caption and hint go before the kind's.
      const d = (DIALOGS[q.kind] || (() => ({ title: "", label: "" })))(q);
      cap.textContent = (q.kind !== "file" && q.title) || d.title || (model && model.caption) || "";
      const label = document.createElement("label");
      label.className = "field-label";
      label.textContent = q.label || d.label;
      label.htmlFor = "box-field";
      const field = document.createElement("input");
      field.id = "box-field";
      field.type = "text";
      if (q.kind !== "file") field.value = q.text || "";
      if (q.hint) field.placeholder = q.hint;
      box.append(cap, label, field);
      first = field;
      button("OK", () => field.value);
      button("Annulla", null);
      enter = () => answer(field.value);
      escape = () => answer(null);
    }
    box.setAttribute("aria-labelledby", "box-caption");
    box.append(row);
    $("overlay").hidden = false;
    boxKeys = { enter, escape };
    if (first) first.focus();
  }

  // The controls the Tab key visits in the top window, in the form's tab
  // order (TabIndex): tab stops that can take the focus now, on the tab page
  // in view; the toolbar's tools and menus are not among them.
  function tabOrder() {
    const order = [];
    for (const v of views.values()) {
      const c = v.ctl;
      if (!v.input || c.tabStop === false || v.input.disabled || !v.input.getClientRects().length) continue;
      if (v.el.closest(".toolbar, .statusbar")) continue;
      order.push(v);
    }
    return order.sort((a, b) => (a.ctl.tabIndex - b.ctl.tabIndex) ||
      (a.input.compareDocumentPosition(b.input) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  }
  function tabKey(e) {
    if (!model || !winEl) return;
    const order = tabOrder();
    if (!order.length) return;
    e.preventDefault();
    const at = order.findIndex((v) => v.input === document.activeElement);
    const step = e.shiftKey ? order.length - 1 : 1;
    const next = at < 0 ? (e.shiftKey ? order.length - 1 : 0) : (at + step) % order.length;
    order[next].input.focus();
  }

  // The open box is modal: Enter takes its default, Escape its cancel, and the
  // focus stays inside it.
  document.addEventListener("keydown", (e) => {
    if (!boxKeys) {
      if (e.key === "Escape") closeMenus();
      else if (e.key === "Tab" && !e.ctrlKey && !e.altKey) tabKey(e);
      return;
    }
    if (e.key === "Escape" && boxKeys.escape) {
      e.preventDefault();
      boxKeys.escape();
    } else if (e.key === "Enter" && boxKeys.enter && !(e.target instanceof HTMLButtonElement)) {
      e.preventDefault();
      boxKeys.enter();
    } else if (e.key === "Tab") {
      const items = [...$("box").querySelectorAll("button, input, select, textarea")];
      const at = items.indexOf(document.activeElement);
      if (items.length) {
        e.preventDefault();
        items[(at + (e.shiftKey ? items.length - 1 : 1)) % items.length].focus();
      }
    }
  }, true);
  document.addEventListener("focusin", (e) => {
    if (boxKeys && !$("overlay").contains(e.target)) {
      const f = $("box").querySelector("button, input, select, textarea");
      if (f) f.focus();
    }
  });
  document.addEventListener("click", () => closeMenus());

  // Leaving the page with an open form that the person changed asks first.
  window.addEventListener("beforeunload", (e) => {
    if (model && dirty) {
      e.preventDefault();
      e.returnValue = "";
    }
  });

  // ---- the windows of the open form ------------------------------------------
  const STATE = () => ({ model, views, shift, winEl, winId, depth });
  function restore(w) { ({ model, views, shift, winEl, winId, depth } = w); }
  // Runs `fn` with the window `id` as the current one (the top one when it is).
  function inWindow(id, fn) {
    if (id === winId) return fn();
    const w = below.find((x) => x.winId === id);
    if (!w) return;
    const top = STATE();
    restore(w);
    swapped = true;
    try { fn(); } finally { swapped = false; Object.assign(w, STATE()); restore(top); }
  }
  function opened(head, description) {
    if (winEl) winEl.classList.toggle("covered", !!head.modal);
    below.push(Object.assign(STATE(), { modal: !!head.modal }));
    model = description;
    views = new Map();
    winEl = null;
    winId = head.window;
    depth = below.length;
    build();
    if (head.modal) winEl.setAttribute("aria-modal", "true");
    restoreFocus();
  }
  function closed(id) {
    if (id !== winId) {
      const at = below.findIndex((x) => x.winId === id);
      if (at > 0) { below[at].winEl.remove(); below.splice(at, 1); }
      return;
    }
    if (!below.length) return;
    winEl.remove();
    restore(below.pop());
    winEl.classList.remove("covered");
    updateForm();
    for (const v of views.values()) update(v);
    restoreFocus();
  }

  // ---- the conversation ------------------------------------------------------
  function received(m) {
    if (m.menu) return showMenu(m.menu);
    if (m.open) {
      pending = 0;
      dirty = false;
      code = m.open;
      model = m.description;
      below = [];
      winEl = null;
      depth = 0;
      winId = m.window || m.description.form;
      $("desk").replaceChildren();
      notice("");
      return build();
    }
    if (m.windowOpened) return opened(m.windowOpened, m.description);
    if (m.windowClosed !== undefined) return closed(m.windowClosed);
    if (m.windowChanges) return inWindow(m.windowChanges.window, () => applyChanges(m.windowChanges.changes));
    if (m.messageBox) return showBox(m.messageBox);
    if (m.closed !== undefined) {
      pending = 0;
      dirty = false;
      model = null;
      code = null;
      below = [];
      winEl = null;
      winId = null;
      $("desk").replaceChildren();
      $("title").textContent = "ORV";
      document.title = "ORV";
      return;
    }
    if (m.ok !== undefined && pending > 0) pending--;
    if (m.ok === true) {
      // A message that only informs (a notice) shows in the notice line.
      notice((m.notices || []).map((n) => n.text).join("\n"), true);
      return model && applyChanges(m.changes);
    }
    if (m.ok === false) {
      notice(m.error);
      // The drawn controls go back to the model's state, with what changed
      // before the refusal.
      if (model) {
        if (m.changes) applyChanges(m.changes);
        for (const v of views.values()) update(v);
        restoreFocus();
      }
      return;
    }
    if (m.form) { model = m; build(); }
  }

  function connect() {
    socket = new WebSocket("ws://" + location.host + "/ws?token=" + encodeURIComponent(token));
    socket.addEventListener("open", () => { $("link").textContent = "connesso"; send({ menu: true }); });
    socket.addEventListener("message", (e) => {
      let m;
      try { m = JSON.parse(e.data); } catch (x) { return notice("Il server ha inviato un messaggio che non è JSON."); }
      received(m);
    });
    socket.addEventListener("close", (e) => {
      $("link").textContent = "disconnesso";
      notice("La connessione con il server si è chiusa" + (e.reason ? ": " + e.reason : "") +
             ". Ricaricare la pagina per ricominciare.");
    });
  }

  window.orvPage = {
    get model() { return model; }, get code() { return code; },
    get windows() { return below.map((w) => w.winId).concat(winId ? [winId] : []); },
  };
  connect();
})();
