'use strict';
// The board alone, at the scale the address names (?scale=2), for a
// streaming program's browser source.
(() => {
  const query = new URLSearchParams(location.search);
  if (query.get('token')) localStorage.setItem('kirevoToken', query.get('token'));
  const scale = Math.min(8, Math.max(1, Number(query.get('scale')) || 1));
  const board = document.getElementById('board');
  let picture = null;
  const connect = () => {
    const token = localStorage.getItem('kirevoToken') || '';
    const socket = new WebSocket(
      `ws://${location.host}/ws?scale=${scale}&token=${encodeURIComponent(token)}`);
    socket.binaryType = 'blob';
    socket.onmessage = (event) => {
      if (typeof event.data === 'string') return;
      const url = URL.createObjectURL(event.data);
      board.src = url;
      if (picture) URL.revokeObjectURL(picture);
      picture = url;
    };
    socket.onclose = (event) => { if (event.code !== 4401) setTimeout(connect, 2000); };
  };
  connect();
})();
