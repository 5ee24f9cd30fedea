'use strict';
// The panel's buttons go to the program over the WebSocket; the program
// answers with the board's state and its picture at each change.
(() => {
  const $ = (id) => document.getElementById(id);
  const query = new URLSearchParams(location.search);
  if (query.get('token')) localStorage.setItem('kirevoToken', query.get('token'));
  let socket = null;
  let state = {};
  let picture = null;
  let entry = { route: '', section: '', into: 'route' };

  const send = (o) => {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(o));
  };
  const show = (text) => { $('message').textContent = text; };

  const render = () => {
    $('stopName').textContent = state.stopName || '';
    $('page').textContent = state.pageCount > 1 ? `${state.page + 1}/${state.pageCount}` : '';
    const marks = [];
    if (state.lateNight) marks.push('深夜');
    if (state.cleared) marks.push('消去');
    if (state.recording) marks.push('録画中');
    $('marks').textContent = marks.join(' ');
    const list = $('fares');
    list.replaceChildren(...(state.fares || []).map((f) => {
      const li = document.createElement('li');
      li.textContent = f;
      return li;
    }));
    for (const b of document.querySelectorAll('[data-flag]'))
      b.setAttribute('aria-pressed', String(!!state[b.dataset.flag]));
    $('backlight').textContent = '照明 ' + ['OFF', 'ON1', 'ON2'][state.backlight || 0];
  };

  const connect = () => {
    const token = localStorage.getItem('kirevoToken') || '';
    socket = new WebSocket(`ws://${location.host}/ws?token=${encodeURIComponent(token)}`);
    socket.binaryType = 'blob';
    socket.onmessage = (event) => {
      if (typeof event.data !== 'string') {
        const url = URL.createObjectURL(event.data);
        $('board').src = url;
        if (picture) URL.revokeObjectURL(picture);
        picture = url;
        return;
      }
      const m = JSON.parse(event.data);
      if (m.type === 'state') {
        state = m;
        render();
      } else if (m.type === 'reply') {
        show(m.done ? '' : [m.message, m.detail].filter(Boolean).join(' '));
      }
    };
    socket.onclose = (event) => {
      if (event.code === 4401) {
        $('pairing').hidden = false;
        show('画面に出ているペアリングコードを入れてください。');
        return;
      }
      show('接続が切れました。');
      setTimeout(connect, 2000);
    };
  };

  $('pairing').onsubmit = async (event) => {
    event.preventDefault();
    const r = await fetch('/pair', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ code: $('code').value }),
    });
    const body = await r.json();
    if (!r.ok) return show(body.error || 'ペアリングできません。');
    localStorage.setItem('kirevoToken', body.token);
    $('pairing').hidden = true;
    show('');
    connect();
  };

  for (const b of document.querySelectorAll('[data-action]'))
    b.onclick = () => send({ action: b.dataset.action });
  for (const b of document.querySelectorAll('[data-flag]'))
    b.onclick = () => send({ action: b.dataset.flag, on: !state[b.dataset.flag] });
  $('backlight').onclick = () => send({ action: 'backlight', state: ((state.backlight || 0) + 1) % 3 });

  const showEntry = () => {
    $('route').textContent = entry.route || '-';
    $('section').textContent = entry.section || '-';
  };
  for (let d = 0; d <= 9; ++d) {
    const b = document.createElement('button');
    b.textContent = String(d);
    b.id = `digit${d}`;
    b.onclick = () => {
      if (entry[entry.into].length < (entry.into === 'route' ? 4 : 2)) entry[entry.into] += d;
      showEntry();
    };
    $('digits').append(b);
  }
  $('routeKey').onclick = () => { entry.into = 'route'; entry.route = ''; showEntry(); };
  $('sectionKey').onclick = () => { entry.into = 'section'; entry.section = ''; showEntry(); };
  $('clearKey').onclick = () => { entry = { route: '', section: '', into: 'route' }; showEntry(); };
  $('setRoute').onclick = () => {
    send({ action: 'setRoute', route: entry.route, section: Number(entry.section || '1') });
  };
  connect();
})();
