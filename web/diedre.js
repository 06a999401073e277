// The page's behaviour: the window's keyboard and mouse rules on the form of
// form.css and index.html (both made from the form description), the angle
// command run by the library's module (diedre-api.js, over the core in
// WebAssembly: diedre-web.js and .wasm), its error
// shown in a modal message, the decimal separator of the browser's language.
// No text is ever inserted as markup: the boxes' texts and the messages are
// values and text nodes only. What a press of Calcul does, here as in the
// windows, is told once: docs/window.md, "A press of Calcul".
'use strict';

(function () {
  // Shown when the core cannot be loaded at all, which only the page can
  // say; once it is loaded, a failure that left no answer shows the core's
  // own message (unexpectedError, asked of the core).
  const kNoCore = 'Le calcul de la page n\'a pas pu être chargé. Vérifiez la connexion, puis rechargez la page.';
  // Shown instead when the page was opened from a file, where the browser
  // lets it load no core.
  const kNotServed = 'Ouverte depuis un fichier, cette page ne peut pas charger son calcul : '
    + 'elle doit être servie par un serveur web. Dans le dossier des sources, lancez scripts/web.sh, '
    + 'puis ouvrez l\'adresse qu\'il donne (http://127.0.0.1:8080/).';

  const byId = (id) => document.getElementById(id);
  const form = document.querySelector('.form');
  const calcul = byId('Calcul');
  const result = byId('ed_Angl');
  const dialog = byId('Erreur');
  const dialogText = byId('Erreur_texte');
  const dialogOk = byId('Erreur_OK');
  const announcement = byId('Annonce');
  // The tab stops in the designed order.
  const stops = Array.from(form.querySelectorAll('[data-tab]'))
    .sort((a, b) => Number(a.dataset.tab) - Number(b.dataset.tab));
  // The designed layout's condition, as the form's style sheet has it: wide
  // enough, and a fine pointer (or none).
  const wide = window.matchMedia(form.dataset.designedLayout);

  // --- The decimal separator --------------------------------------------------
  // The browser's language's setting, read at start and again when the
  // browser announces another language; fixed in between. The library makes
  // it a separator by the rule of the desktop's settings
  // (separatorFromSetting): its one character, or '' when it is not one.
  function readSeparatorSetting() {
    let decimal = '';
    try {
      const languages = navigator.languages && navigator.languages.length ? navigator.languages : undefined;
      const part = new Intl.NumberFormat(languages).formatToParts(1.5).find((p) => p.type === 'decimal');
      if (part) decimal = part.value;
    } catch (e) {
      decimal = '';
    }
    return decimal.length === 1 ? decimal : '';
  }
  let separatorSetting = readSeparatorSetting();
  window.addEventListener('languagechange', () => { separatorSetting = readSeparatorSetting(); });

  // --- The core -------------------------------------------------------------------
  // The library's module (diedre-api.js, which loads the core in
  // WebAssembly), imported once the page runs: a page opened from a file, or
  // a browser without modules or WebAssembly, finds it failed.
  let core = null;
  // Asked of the library once it is loaded: the boxes in the order the
  // command reads them, and its message for a failure that left no answer.
  let boxes = [];
  let unexpectedError = kNoCore;
  const loading = import(new URL('diedre-api.js', document.baseURI).href)
    .then((module) => {
      boxes = module.coordinateBoxes.map(byId);
      unexpectedError = module.unexpectedErrorText;
      core = module;
      document.documentElement.dataset.core = 'ready';
      performance.mark('diedre-ready');  // from here a press computes
    }, (error) => {
      document.documentElement.dataset.core = 'failed';
      throw error;
    });

  // The twelve texts to the core with the separator in force; its answer
  // back: the angle's text, or the message of the error with its period.
  function computeAngle(texts) {
    const result = core.tryAngle(texts, { decimal: core.separatorFromSetting(separatorSetting) });
    // A message that could not be kept: the failure is still shown.
    return { failed: !result.ok, text: !result.ok && result.text === '' ? unexpectedError : result.text };
  }

  function runCommand() {
    if (core === null) {
      loading.then(runCommand, () => showError(window.location.protocol === 'file:' ? kNotServed : kNoCore));
      return;
    }
    let answer;
    try {
      answer = computeAngle(boxes.map((b) => b.value));
    } catch (e) {
      answer = { failed: true, text: unexpectedError };
    }
    if (answer.failed) {
      announce('');
      showError(answer.text);
    } else {
      // The text from its start, the caret before it.
      result.value = answer.text;
      result.setSelectionRange(0, 0);
      result.scrollLeft = 0;
      announce(`${result.getAttribute('aria-label')} : ${answer.text}`);
    }
  }

  // --- The result, read out ------------------------------------------------------------
  // A polite live region says the result of each press, once: emptied at
  // once, then given the text after a moment, so that the same angle again
  // is a change a screen reader hears too. A press before the moment is up
  // says only its own result; an error says none (its box is read instead).
  let pendingAnnouncement = 0;
  function announce(text) {
    clearTimeout(pendingAnnouncement);
    announcement.textContent = '';
    if (text !== '') pendingAnnouncement = setTimeout(() => { announcement.textContent = text; }, 150);
  }

  // --- The error message -------------------------------------------------------------
  let spaceDown = false;
  function showError(text) {
    dialogText.textContent = text;
    spaceDown = false;
    dialog.showModal();
    dialogText.scrollTop = 0;
    dialogOk.focus();
  }
  function closeError() {
    if (dialog.open) dialog.close();
  }
  // However it closes, the focus is back on the button.
  dialog.addEventListener('close', () => calcul.focus());
  dialogOk.addEventListener('click', closeError);
  dialog.addEventListener('cancel', (event) => {  // Escape
    event.preventDefault();
    closeError();
  });
  dialog.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' || event.key === 'Enter') {
      event.preventDefault();
      closeError();
    } else if (event.key === ' ') {
      // Closed when the key goes up, wherever the focus is in the box, so
      // that no key-up reaches the button afterwards.
      event.preventDefault();
      spaceDown = true;
    } else if (event.key === 'Tab') {
      event.preventDefault();
      dialogOk.focus();
    }
  });
  dialog.addEventListener('keyup', (event) => {
    if (event.key === ' ' && spaceDown) {
      event.preventDefault();
      spaceDown = false;
      closeError();
    }
  });

  // --- Focus and the keyboard ------------------------------------------------------------
  // A control reached from the keyboard: a box has its whole text selected.
  function enterByKeyboard(control) {
    control.focus();
    if (control.tagName === 'INPUT') control.select();
  }
  function neighbour(control, forward) {
    const at = stops.indexOf(control);
    if (at < 0) return forward ? stops[0] : stops[stops.length - 1];
    return stops[(at + (forward ? 1 : stops.length - 1)) % stops.length];
  }

  // Tab and Shift+Tab go round the designed order and wrap at both ends.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey || dialog.open) return;
    event.preventDefault();
    enterByKeyboard(neighbour(document.activeElement, !event.shiftKey));
  });

  // In a box, Up and Down move the caret as Left and Right do (with Shift
  // they extend the selection), as the desktop's single-line boxes have it.
  function step(text, at, forward) {
    if (forward) {
      if (at >= text.length) return text.length;
      const c = text.charCodeAt(at);
      return at + (c >= 0xD800 && c < 0xDC00 && at + 1 < text.length ? 2 : 1);
    }
    if (at <= 0) return 0;
    const c = text.charCodeAt(at - 1);
    return at - (c >= 0xDC00 && c < 0xE000 && at >= 2 ? 2 : 1);
  }
  function sideways(box, forward, extend) {
    const start = box.selectionStart;
    const end = box.selectionEnd;
    const backward = box.selectionDirection === 'backward';
    let anchor = backward ? end : start;
    let caret = backward ? start : end;
    if (!extend && start !== end) {
      caret = forward ? end : start;
    } else {
      caret = step(box.value, caret, forward);
    }
    if (!extend) anchor = caret;
    if (caret < anchor) {
      box.setSelectionRange(caret, anchor, 'backward');
    } else {
      box.setSelectionRange(anchor, caret, 'forward');
    }
  }
  for (const box of form.querySelectorAll('input')) {
    box.addEventListener('keydown', (event) => {
      if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        sideways(box, event.key === 'ArrowDown', event.shiftKey);
      } else if (event.key === 'Enter') {
        event.preventDefault();  // Enter in a box does nothing
      }
    });
  }

  // The button: a click, a tap or Space (the browser's click) runs the
  // command; so does each key-down of Enter without Shift, Ctrl or Alt. The
  // arrows move to the next or previous control. Escape does nothing.
  calcul.addEventListener('click', () => {
    if (document.activeElement !== calcul) calcul.focus();
    runCommand();
  });
  calcul.addEventListener('keydown', (event) => {
    switch (event.key) {
      case 'Enter':
        event.preventDefault();
        if (!event.shiftKey && !event.ctrlKey && !event.altKey) runCommand();
        break;
      case 'ArrowRight':
      case 'ArrowDown':
        event.preventDefault();
        enterByKeyboard(neighbour(calcul, true));
        break;
      case 'ArrowLeft':
      case 'ArrowUp':
        event.preventDefault();
        enterByKeyboard(neighbour(calcul, false));
        break;
      default:
        break;
    }
  });

  // A click beside the controls (the picture, a label, the form) leaves the
  // focus where it is, as the window's form takes no focus. A tap there (a
  // finger or a pen) takes it from a box, so that the on-screen keyboard
  // goes away.
  const beside = (event) => !dialog.open && !(event.target instanceof Element && event.target.closest('input, button, dialog'));
  document.addEventListener('pointerdown', (event) => {
    if ((event.pointerType === 'touch' || event.pointerType === 'pen') && beside(event)
        && document.activeElement instanceof HTMLInputElement) {
      document.activeElement.blur();
    }
  });
  document.addEventListener('mousedown', (event) => {
    if (beside(event)) event.preventDefault();
  });

  // --- The labels ---------------------------------------------------------------------------
  // In the designed layout a label keeps its rectangle where its text fits,
  // and widens to its text and a margin of 2 pixels where the face the
  // browser gives is wider. The text's width is rounded to whole pixels, as
  // the windows measure it (their glyphs advance by whole pixels), so that a
  // label is no wider than the window's in the same face.
  const labels = Array.from(form.querySelectorAll('.label'));
  function fitLabels() {
    for (const label of labels) {
      label.style.width = '';
      if (!wide.matches) continue;
      const designed = label.getBoundingClientRect().width;
      const range = document.createRange();
      range.selectNodeContents(label);
      const text = Math.round(range.getBoundingClientRect().width);
      if (text > designed) label.style.width = (text + 2) + 'px';
    }
  }
  fitLabels();
  wide.addEventListener('change', fitLabels);
  if (document.fonts) document.fonts.addEventListener('loadingdone', fitLabels);

  // --- Start -------------------------------------------------------------------------------
  // The first box has the focus, its text selected, as from the keyboard.
  enterByKeyboard(stops[0]);

  // Offline once loaded: the page's own files, kept by the service worker.
  // Trusted Types are required (the page's policy): the worker's address is
  // the one script address the page makes, and its policy allows it alone.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    let worker = 'sw.js';
    if (window.trustedTypes) {
      worker = window.trustedTypes.createPolicy('diedre', {
        createScriptURL: (url) => {
          if (url !== 'sw.js') throw new TypeError('not the page\'s worker');
          return url;
        },
      }).createScriptURL(worker);
    }
    // Once the page has loaded, so that keeping its files does not slow
    // its first start; the worker's script always asked of the host, never
    // taken from the HTTP cache, so that a new build is seen at once.
    const register = () => navigator.serviceWorker.register(worker, { updateViaCache: 'none' }).catch(() => {});
    if (document.readyState === 'complete') register(); else window.addEventListener('load', register);
  }
})();
