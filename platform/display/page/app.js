// The page: the menu of sub-items, and the open form drawn from its
// description (controls placed by their twips geometry inside their frames and
// tab pages). The person's input goes to the server as the form model's input
// lines; the change feed updates the drawn controls in place.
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

  function notice(text) {
    const n = $("notice");
    n.textContent = text;
    n.hidden = !text;
  }

  function send(message) {
    if (!socket || socket.readyState !== WebSocket.OPEN) {
      notice("The connection to the server is closed: reload the page.");
      return;
    }
    socket.send(JSON.stringify(message));
    // Every input but a message box's answer gets one reply ("ok" true or false).
    if (message.input && message.input !== "answer") pending++;
  }
  const input = (op, control, extra) => send(Object.assign({ input: op, control: control }, extra || {}));

  // ---- menu ------------------------------------------------------------------
  function showMenu(items) {
    const ul = $("items");
    ul.replaceChildren();
    for (const item of items) {
      const li = document.createElement("li");
      const b = document.createElement("button");
      b.textContent = item.caption || item.code;
      b.dataset.code = item.code;
      b.addEventListener("click", () => send({ open: item.code }));
      li.append(b);
      ul.append(li);
    }
    if (!items.length) ul.textContent = "No sub-item may be opened.";
  }

  // ---- drawing ---------------------------------------------------------------
  function place(el, c) {
    el.style.left = px(c.left);
    el.style.top = px(c.top);
    el.style.width = px(c.width);
    el.style.height = px(c.height);
  }

  function element(c) {
    let el, inputEl = null;
    switch (c.class) {
      case "TextBox":
        el = inputEl = document.createElement("input");
        el.type = "text";
        el.addEventListener("input", () => { el.dataset.dirty = "1"; });
        el.addEventListener("change", () => { delete el.dataset.dirty; input("text", c.name, { value: el.value }); });
        break;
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
        el.addEventListener("change", () => input("choose", c.name, { value: el.selectedIndex - 1 }));
        break;
      case "CommandButton":
        el = inputEl = document.createElement("button");
        el.addEventListener("click", () => input("click", c.name));
        break;
      case "Frame":
        el = document.createElement("fieldset");
        el.append(document.createElement("legend"));
        break;
      case "Label": case "SSTab": case "ActiveBar": case "StatusBar":
        el = document.createElement("div");
        el.className = PLAIN[c.class];
        break;
      default:
        el = document.createElement("div");
        el.textContent = c.class;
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

  // Controls drawn as a plain box, with their style.
  const PLAIN = { Label: "label", SSTab: "sstab", ActiveBar: "toolbar", StatusBar: "statusbar" };

  // Where the children of `c` go: a frame's inside, or one div per tab page.
  function containerOf(c, view) {
    if (c.class === "Frame") {
      const inner = document.createElement("div");
      inner.className = "inner";
      view.el.append(inner);
      view.inside = () => inner;
    } else if (c.class === "SSTab") {
      const tabs = document.createElement("div");
      tabs.className = "tabs";
      view.el.append(tabs);
      view.tabs = tabs;
      view.pages = c.pages.map(() => {
        const p = document.createElement("div");
        p.className = "page";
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
    win.id = "form-" + model.form;
    const caption = document.createElement("div");
    caption.className = "caption";
    const client = document.createElement("div");
    client.className = "client";
    win.append(caption, client);
    for (const c of model.controls) {
      const view = element(c);
      containerOf(c, view);
      views.set(c.name, view);
      const parent = c.container && views.get(c.container);
      (parent && parent.inside ? parent.inside(c.page) : client).append(view.el);
    }
    $("desk").replaceChildren(win);
    updateForm();
    for (const c of model.controls) update(views.get(c.name));
  }

  function updateForm() {
    const win = $("desk").firstChild;
    if (!win || !model) return;
    win.querySelector(".caption").textContent = model.caption;
    win.style.width = px(model.width);
    win.querySelector(".client").style.height = px(model.height);
    document.title = model.caption;
    $("title").textContent = model.caption;
  }

  function update(view) {
    const c = view.ctl, el = view.el, usable = model.enabled && c.enabled && c.available;
    place(el, c);
    el.classList.toggle("hidden", !c.visible);
    el.classList.toggle("focus", !!c.focus);
    if (view.input) view.input.disabled = !usable;
    switch (c.class) {
      case "TextBox":
        // What the person is typing stays until it is sent (change), however
        // many replies touch the control meanwhile.
        if (!(el.dataset.dirty && document.activeElement === el)) {
          el.value = c.text;
          delete el.dataset.dirty;
        }
        el.maxLength = c.maxLength > 0 ? c.maxLength : 524288;
        el.readOnly = !!c.locked;
        break;
      case "CheckBox":
        view.input.checked = c.value === 1;
        view.input.indeterminate = c.value === 2;
        el.lastChild.textContent = c.caption;
        break;
      case "ComboBox": {
        const opts = [new Option("", "")].concat(c.list.map((i) => new Option(i.text, i.itemData)));
        el.replaceChildren(...opts);
        el.selectedIndex = c.listIndex + 1;
        break;
      }
      case "CommandButton":
        el.textContent = c.caption;
        break;
      case "Label":
        el.textContent = c.caption;
        break;
      case "Frame":
        el.firstChild.textContent = c.caption;
        break;
      case "SSTab":
        view.tabs.replaceChildren(...c.pages.map((p, i) => {
          const b = document.createElement("button");
          b.textContent = p.caption;
          b.className = i === c.tab ? "on" : "";
          b.disabled = !usable || !p.enabled;
          b.classList.toggle("hidden", !p.visible);
          b.addEventListener("click", () => input("tab", c.name, { value: i }));
          return b;
        }));
        view.pages.forEach((p, i) => p.classList.toggle("hidden", i !== c.tab));
        break;
      case "ActiveBar":
        el.replaceChildren(...c.bands.map((band) => {
          const div = document.createElement("div");
          div.className = "band";
          div.dataset.band = band.name;
          for (const t of band.tools) {
            let w;
            if (t.kind === "combo") {
              w = document.createElement("select");
              w.append(new Option("", ""), ...t.list.map((i) => new Option(i.text, i.itemData)));
              w.selectedIndex = t.listIndex + 1;
              w.addEventListener("change", () =>
                send({ input: "toolChoose", control: c.name, band: band.name, tool: t.name, value: w.selectedIndex - 1 }));
            } else {
              w = document.createElement("button");
              w.textContent = t.caption || t.name;
              w.addEventListener("click", () => send({ input: "tool", control: c.name, band: band.name, tool: t.name }));
            }
            w.dataset.tool = t.name;
            w.title = t.toolTipText || "";
            w.disabled = !usable || !t.enabled;
            w.classList.toggle("hidden", !t.visible);
            div.append(w);
          }
          return div;
        }));
        break;
      case "StatusBar":
        el.replaceChildren(...c.panels.map((p) => {
          const s = document.createElement("span");
          s.textContent = p;
          return s;
        }));
        break;
    }
  }

  // Applies the change feed to the model and to the drawn controls.
  function applyChanges(changes) {
    let rebuild = false;
    const touched = [];
    for (const ch of changes) {
      if (ch.form) Object.assign(model, ch.form);
      if (ch.control) {
        const c = model.controls.find((x) => x.name === ch.control);
        if (c) { Object.assign(c, ch.set); touched.push(c.name); } else { model.controls.push(ch.set); rebuild = true; }
      }
    }
    if (rebuild) return build();
    updateForm();
    for (const name of touched) update(views.get(name));
    restoreFocus();
  }

  // Moves the page's focus to the form's active control, but only once every
  // input sent has had its reply: a reply to an older input must not pull the
  // focus back from a field the person has moved on to and is typing in.
  function restoreFocus() {
    if (pending > 0) return;
    const v = model.activeControl && views.get(model.activeControl);
    if (v && v.input && document.activeElement !== v.input && !v.input.disabled) {
      focusing = true;
      v.input.focus();
      focusing = false;
    }
  }

  // ---- message boxes and dialogs ---------------------------------------------
  const BUTTONS = [[[1, "OK"]], [[1, "OK"], [2, "Annulla"]], [[3, "Interrompi"], [4, "Riprova"], [5, "Ignora"]],
                   [[6, "Sì"], [7, "No"], [2, "Annulla"]], [[6, "Sì"], [7, "No"]], [[4, "Riprova"], [2, "Annulla"]]];

  function showBox(q) {
    const box = $("box");
    box.replaceChildren();
    const cap = document.createElement("div");
    cap.className = "caption";
    cap.textContent = q.title || (model && model.caption) || "";
    const text = document.createElement("div");
    text.className = "text";
    text.textContent = q.text;
    const row = document.createElement("div");
    row.className = "buttons";
    const answer = (value) => { $("overlay").hidden = true; send({ input: "answer", value: value }); };
    box.append(cap, text);
    if (q.kind === "msgbox") {
      for (const [value, label] of BUTTONS[q.buttons] || BUTTONS[0]) {
        const b = document.createElement("button");
        b.textContent = label;
        b.dataset.answer = value;
        b.addEventListener("click", () => answer(value));
        row.append(b);
      }
    } else {
      const field = document.createElement("input");
      field.type = "text";
      box.append(field);
      const ok = document.createElement("button");
      ok.textContent = "OK";
      ok.addEventListener("click", () => answer(field.value));
      const cancel = document.createElement("button");
      cancel.textContent = "Annulla";
      cancel.addEventListener("click", () => answer(null));
      row.append(ok, cancel);
    }
    box.append(row);
    $("overlay").hidden = false;
    const first = row.querySelector("button");
    if (first) first.focus();
  }

  // ---- the conversation ------------------------------------------------------
  function received(m) {
    if (m.menu) return showMenu(m.menu);
    if (m.open) {
      pending = 0;
      code = m.open;
      model = m.description;
      notice("");
      return build();
    }
    if (m.messageBox) return showBox(m.messageBox);
    if (m.closed !== undefined) {
      pending = 0;
      model = null;
      code = null;
      $("desk").replaceChildren();
      $("title").textContent = "ORV";
      document.title = "ORV";
      return;
    }
    if (m.ok !== undefined && pending > 0) pending--;
    if (m.ok === true) {
      // A message that only informs (a notice) shows in the notice line.
      notice((m.notices || []).map((n) => n.text).join("\n"));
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
    socket.addEventListener("open", () => { $("link").textContent = "connected"; send({ menu: true }); });
    socket.addEventListener("message", (e) => {
      let m;
      try { m = JSON.parse(e.data); } catch (x) { return notice("The server sent a message that is not JSON."); }
      received(m);
    });
    socket.addEventListener("close", (e) => {
      $("link").textContent = "disconnected";
      notice("The connection to the server closed" + (e.reason ? ": " + e.reason : "") + ". Reload the page to start again.");
    });
  }

  window.orvPage = { get model() { return model; }, get code() { return code; } };
  connect();
})();
