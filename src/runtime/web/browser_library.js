// The page's side of the browser runtime: the canvas the draw list is painted on (letterboxed at
// the device pixel ratio), pointer and keys, Web Audio, localStorage, links. The C++ side calls
// the tarn_web_* functions below (browser_bridge.h); the page's events call its exports.
mergeInto(LibraryManager.library, {
  $TarnPage: {
    canvasWidth: 720,
    canvasHeight: 1280,
    storePrefix: 'tarn/',
    letterbox: '#051a1f',  // the bars beside the canvas: the darkest of the game's own teal
    fonts: '"DejaVu Sans", "Noto Sans", Roboto, "Helvetica Neue", Arial, sans-serif',
    strings: [],
    canvas: null,
    context: null,
    view: {left: 0, top: 0, width: 1, height: 1, scale: 1, ratio: 1},
    redraw: false,
    missing: 0,  // sprites of the last frame still waiting for their images
    sprites: null,  // path -> {image, ready, rasters: Map, wanted: Map}
    wanted: null,  // sprites with rasters to make between frames
    making: 0,  // the timer that makes them
    measures: null,  // font + text -> width
    frame: 0,
    keyboard: null,
    wakeLock: null,
    audio: null,
    clips: null,  // clip -> Promise<AudioBuffer|null>
    voices: null,  // source id -> {clip, node, gain, sounding}

    // Fits the 720 x 1280 canvas into the window, whole pixels, centred.
    fit: function() {
      var ratio = window.devicePixelRatio || 1;
      var w = Math.max(1, Math.round(window.innerWidth * ratio));
      var h = Math.max(1, Math.round(window.innerHeight * ratio));
      var c = TarnPage.canvas;
      if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
      }
      c.style.width = (w / ratio) + 'px';
      c.style.height = (h / ratio) + 'px';
      var scale = Math.min(w / TarnPage.canvasWidth, h / TarnPage.canvasHeight);
      var cw = Math.max(1, Math.floor(TarnPage.canvasWidth * scale + 1e-3));
      var ch = Math.max(1, Math.floor(TarnPage.canvasHeight * scale + 1e-3));
      TarnPage.view = {left: Math.floor((w - cw) / 2), top: Math.floor((h - ch) / 2), width: cw,
                       height: ch, scale: scale, ratio: ratio};
      TarnPage.measures.clear();
      TarnPage.redraw = true;
    },

    px: function(x) { return TarnPage.view.left + (x + TarnPage.canvasWidth / 2) * TarnPage.view.scale; },
    py: function(y) { return TarnPage.view.top + (TarnPage.canvasHeight / 2 - y) * TarnPage.view.scale; },
    // A page position (CSS pixels) on the canvas, in canvas units.
    toCanvas: function(clientX, clientY) {
      var r = TarnPage.canvas.getBoundingClientRect(), v = TarnPage.view;
      var x = (clientX - r.left) * v.ratio, y = (clientY - r.top) * v.ratio;
      return [(x - v.left) / v.scale - TarnPage.canvasWidth / 2,
              TarnPage.canvasHeight / 2 - (y - v.top) / v.scale];
    },

    colour: function(r, g, b, a) {
      function byte(v) { return Math.round(Math.min(Math.max(v, 0), 1) * 255); }
      return 'rgba(' + byte(r) + ',' + byte(g) + ',' + byte(b) + ',' + Math.min(Math.max(a, 0), 1) + ')';
    },

    // The sprite file from the packaged assets, rasterised by the browser.
    sprite: function(path) {
      var s = TarnPage.sprites.get(path);
      if (s) return s;
      s = {image: new Image(), ready: false, rasters: new Map(), asked: new Map(),
           largest: new Map(), wanted: new Map()};
      TarnPage.sprites.set(path, s);
      try {
        var bytes = FS.readFile(path);
        var type = /\.svg$/i.test(path) ? 'image/svg+xml' : 'image/png';
        s.image.src = URL.createObjectURL(new Blob([bytes], {type: type}));
        // Decoded, and made at the sizes the frames asked for meanwhile, before any frame
        // draws it: the first frame with it then only copies.
        s.image.decode().then(function() {
          s.ready = true;
          TarnPage.wanted.add(s);
          TarnPage.makeWanted();
        }, function(e) { err('sprite ' + path + ': ' + e); });
      } catch (e) {
        err('sprite ' + path + ': ' + e);
      }
      return s;
    },

    rasterKey: function(w, h, tint) { return w + 'x' + h + tint; },
    tintOf: function(r, g, b) { return (r < 1 || g < 1 || b < 1) ? TarnPage.colour(r, g, b, 1) : ''; },

    // The sprite drawn at w x h whole pixels and tinted (multiplied) by the colour, kept while
    // used: painting it is then a plain copy, which a canvas without a GPU does fastest.
    raster: function(s, w, h, r, g, b) {
      var tint = TarnPage.tintOf(r, g, b);
      var key = TarnPage.rasterKey(w, h, tint);
      var hit = s.rasters.get(key);
      if (hit) {
        hit.used = TarnPage.frame;
        return hit.canvas;
      }
      // A size asked for in one frame only (a sprite being scaled) is drawn from the largest one
      // made so far. One asked for again is made between frames, and drawn from the largest
      // until then: a frame never waits for the browser to rasterise a picture.
      var asked = s.asked.get(key);
      if (!asked) s.asked.set(key, asked = {frame: TarnPage.frame, count: 0});
      if (asked.frame !== TarnPage.frame) {
        asked.frame = TarnPage.frame;
        ++asked.count;
      }
      var largest = s.largest.get(tint);
      if (s.asked.size > 256) s.asked.clear();
      if (largest && asked.count < 1) return largest.canvas;
      if (largest) {
        TarnPage.want(s, w, h, tint);
        return largest.canvas;
      }
      return TarnPage.make(s, w, h, tint).canvas;
    },

    want: function(s, w, h, tint) {
      s.wanted.set(TarnPage.rasterKey(w, h, tint), {w: w, h: h, tint: tint});
      if (!s.ready) return;
      TarnPage.wanted.add(s);
      if (!TarnPage.making) TarnPage.making = setTimeout(TarnPage.makeWanted, 0);
    },

    // Makes the wanted rasters in a task of its own, a few milliseconds at a time, and has the
    // frame drawn again with them.
    makeWanted: function() {
      TarnPage.making = 0;
      var start = performance.now();
      var done = false;
      TarnPage.wanted.forEach(function(s) {
        if (done) return;
        s.wanted.forEach(function(want, key) {
          if (done || s.rasters.has(key)) return s.wanted.delete(key);
          TarnPage.make(s, want.w, want.h, want.tint);
          s.wanted.delete(key);
          done = performance.now() - start > 8;
        });
        if (!s.wanted.size) TarnPage.wanted.delete(s);
      });
      TarnPage.redraw = true;
      if (TarnPage.wanted.size) TarnPage.making = setTimeout(TarnPage.makeWanted, 0);
    },

    make: function(s, w, h, tint) {
      if (s.rasters.size >= 32) {
        s.rasters.clear();
        s.largest.clear();
      }
      // A tinted one starts from the plain one of its size when there is one: an exact copy,
      // cheaper than drawing the picture again.
      var plain = tint ? s.rasters.get(TarnPage.rasterKey(w, h, '')) : null;
      var source = plain ? plain.canvas : s.image;
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      var x = c.getContext('2d');
      x.drawImage(source, 0, 0, w, h);
      if (tint) {
        x.globalCompositeOperation = 'multiply';
        x.fillStyle = tint;
        x.fillRect(0, 0, w, h);
        x.globalCompositeOperation = 'destination-in';
        x.drawImage(source, 0, 0, w, h);
      }
      var made = {canvas: c, used: TarnPage.frame, tint: tint};
      s.rasters.set(TarnPage.rasterKey(w, h, tint), made);
      var largest = s.largest.get(tint);
      if (!largest || w * h > largest.canvas.width * largest.canvas.height) s.largest.set(tint, made);
      return made;
    },

    forgetUnused: function() {
      TarnPage.sprites.forEach(function(s) {
        s.rasters.forEach(function(raster, key) {
          if (TarnPage.frame - raster.used <= 600) return;
          s.rasters.delete(key);
          if (s.largest.get(raster.tint) === raster) s.largest.delete(raster.tint);
        });
        s.asked.clear();
      });
      if (TarnPage.measures.size > 20000) TarnPage.measures.clear();
    },

    roundedRect: function(x, rx, ry, w, h, radius) {
      radius = Math.max(0, Math.min(radius, w / 2, h / 2));
      x.beginPath();
      x.moveTo(rx + radius, ry);
      x.arcTo(rx + w, ry, rx + w, ry + h, radius);
      x.arcTo(rx + w, ry + h, rx, ry + h, radius);
      x.arcTo(rx, ry + h, rx, ry, radius);
      x.arcTo(rx, ry, rx + w, ry, radius);
      x.closePath();
    },

    width: function(x, font, text) {
      var key = font + '\x1f' + text;
      var w = TarnPage.measures.get(key);
      if (w === undefined) {
        x.font = font;
        w = x.measureText(text).width;
        TarnPage.measures.set(key, w);
      }
      return w;
    },

    // Lines of a label as the desktop lays them out: wrapped at the box, or one line shrunk
    // until it fits.
    layOut: function(x, text, bold, size, maxWidth, wrap) {
      var paragraphs = text.split('\n');
      size = Math.min(Math.max(size, 4), 512);
      for (;;) {
        var font = (bold ? 'bold ' : '') + size + 'px ' + TarnPage.fonts;
        var lines = [];
        paragraphs.forEach(function(p) {
          if (!(wrap && maxWidth > 0)) return lines.push(p);
          var current = '';
          p.split(' ').forEach(function(word, i) {
            if (word === '' && current !== '') return;
            var joined = current === '' ? word : current + ' ' + word;
            if (TarnPage.width(x, font, joined) <= maxWidth) return current = joined;
            if (current !== '') lines.push(current);
            var chars = Array.from(word);
            while (chars.length > 1 && TarnPage.width(x, font, chars.join('')) > maxWidth) {
              var n = 1;
              while (n < chars.length && TarnPage.width(x, font, chars.slice(0, n + 1).join('')) <= maxWidth) ++n;
              lines.push(chars.slice(0, n).join(''));
              chars = chars.slice(n);
            }
            current = chars.join('');
          });
          lines.push(current);
        });
        var widest = 0;
        lines.forEach(function(l) { widest = Math.max(widest, TarnPage.width(x, font, l)); });
        if (wrap || maxWidth <= 0 || widest <= maxWidth || size <= 4) return {font: font, size: size, lines: lines};
        size = Math.max(4, Math.min(size - 1, Math.floor(size * maxWidth / widest)));
      }
    },

    drawLabel: function(x, f, text) {
      var v = TarnPage.view;
      var size = Math.round(f[9] * v.scale);
      if (size < 2) return;
      var flags = f[11];
      var boxWidth = Math.abs(f[3]) * v.scale;
      var cx = TarnPage.px(f[1]), cy = TarnPage.py(f[2]);
      var align = (flags & 16) ? 'left' : (flags & 32) ? 'right' : 'center';
      var anchor = align === 'left' ? cx - boxWidth / 2 : align === 'right' ? cx + boxWidth / 2 : cx;
      var colour = TarnPage.colour(f[5], f[6], f[7], f[8]);
      function caret(atX, top, height) {
        x.fillStyle = colour;
        x.fillRect(atX + 2, top + height * 0.12, Math.max(2, height * 0.07), height * 0.76);
      }
      if (text === '') {
        if (flags & 256) caret(anchor, cy - size * 0.6, size);
        return;
      }
      var layout = TarnPage.layOut(x, text, flags & 8, size, Math.floor(boxWidth), flags & 64);
      var fontHeight = Math.round(layout.size * 1.17);
      var advance = layout.size * f[12];
      var top = cy - (fontHeight + advance * (layout.lines.length - 1)) / 2;
      var shadow = Math.max(1, Math.round(layout.size * 0.06));
      x.font = layout.font;
      x.textAlign = align;
      x.textBaseline = 'middle';
      layout.lines.forEach(function(line, i) {
        var y = top + advance * i + fontHeight / 2;
        if (line !== '') {
          if ((flags & 128) && f[16] > 0) {
            x.fillStyle = TarnPage.colour(f[13], f[14], f[15], f[16] * f[8]);
            x.fillText(line, anchor + shadow, y + shadow);
          }
          x.fillStyle = colour;
          x.fillText(line, anchor, y);
        }
        if ((flags & 256) && i + 1 === layout.lines.length) {
          var w = TarnPage.width(x, layout.font, line);
          var right = align === 'left' ? anchor + w : align === 'right' ? anchor : anchor + w / 2;
          caret(right, y - fontHeight / 2, fontHeight);
        }
      });
    },

    drawSprite: function(x, f, path) {
      var v = TarnPage.view;
      var s = TarnPage.sprite(path);
      var w = Math.abs(f[3]) * v.scale, h = Math.abs(f[4]) * v.scale;
      var amount = Math.min(Math.max(f[9], 0), 1);
      if (!s.ready) ++TarnPage.missing;
      if (w < 0.05 || h < 0.05 || f[8] <= 0 || amount <= 0) return;
      // Whole pixels: the left and top edges rounded, the size from the rounded right and bottom.
      var left = Math.round(TarnPage.px(f[1]) - w / 2), top = Math.round(TarnPage.py(f[2]) - h / 2);
      var pw = Math.max(1, Math.round(TarnPage.px(f[1]) + w / 2) - left);
      var ph = Math.max(1, Math.round(TarnPage.py(f[2]) + h / 2) - top);
      if (!s.ready) {
        return TarnPage.want(s, pw, ph, TarnPage.tintOf(f[5], f[6], f[7]));
      }
      var image = TarnPage.raster(s, pw, ph, f[5], f[6], f[7]);
      var flags = f[11];
      var whole = !(flags & 1) || amount >= 1;
      x.globalAlpha = Math.min(f[8], 1);
      if (whole && f[3] >= 0 && f[4] >= 0) {
        x.drawImage(image, left, top, pw, ph);
        x.globalAlpha = 1;
        return;
      }
      x.save();
      x.translate(left + pw / 2, top + ph / 2);
      x.scale(f[3] < 0 ? -1 : 1, f[4] < 0 ? -1 : 1);
      if (!whole) {
        x.beginPath();
        if (flags & 2) {
          x.rect(-pw / 2, -ph / 2, pw * amount, ph);
        } else if (flags & 4) {
          x.rect(-pw / 2, ph / 2 - ph * amount, pw, ph * amount);
        } else {
          // Clockwise from the top, as far as the amount goes.
          var reach = Math.hypot(pw, ph);
          x.moveTo(0, 0);
          x.arc(0, 0, reach, -Math.PI / 2, -Math.PI / 2 + amount * 2 * Math.PI);
          x.closePath();
        }
        x.clip();
      }
      x.drawImage(image, -pw / 2, -ph / 2, pw, ph);
      x.restore();
    },

    audioContext: function() {
      if (!TarnPage.audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return null;
        TarnPage.audio = new Context();
      }
      return TarnPage.audio;
    },

    clip: function(name) {
      var hit = TarnPage.clips.get(name);
      if (hit) return hit;
      var context = TarnPage.audioContext();
      hit = !context || !/^[A-Za-z0-9_ -]{1,64}$/.test(name) ? Promise.resolve(null)
          : fetch('sounds/' + encodeURIComponent(name) + '.wav')
                .then(function(r) { if (!r.ok) throw new Error('HTTP ' + r.status); return r.arrayBuffer(); })
                .then(function(bytes) { return context.decodeAudioData(bytes); })
                .catch(function(e) { err('sound ' + name + ': ' + e); return null; });
      TarnPage.clips.set(name, hit);
      return hit;
    },

    stopVoice: function(source) {
      var voice = TarnPage.voices.get(source);
      if (!voice) return;
      TarnPage.voices.delete(source);
      if (voice.node) { try { voice.node.stop(); } catch (e) {} }
    },

    pointer: function(kind, event) {
      var at = TarnPage.toCanvas(event.clientX, event.clientY);
      _tarn_web_pointer(kind, at[0], at[1]);
    },

    listen: function() {
      var c = TarnPage.canvas;
      var active = null;  // one pointer at a time drives the game, as one finger does
      c.addEventListener('pointerdown', function(e) {
        if (active !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
        active = e.pointerId;
        try { c.setPointerCapture(e.pointerId); } catch (x) {}
        var context = TarnPage.audioContext();
        if (context && context.state === 'suspended') context.resume();
        TarnPage.pointer(0, e);
        e.preventDefault();
      });
      c.addEventListener('pointermove', function(e) {
        if (e.pointerId === active) TarnPage.pointer(1, e);
      });
      function up(e) {
        if (e.pointerId !== active) return;
        active = null;
        TarnPage.pointer(2, e);
        _tarn_web_frame_now();  // inside the gesture: a tapped text field may take the keyboard
      }
      c.addEventListener('pointerup', up);
      c.addEventListener('pointercancel', up);
      c.addEventListener('wheel', function(e) {
        var at = TarnPage.toCanvas(e.clientX, e.clientY);
        var unit = e.deltaMode === 1 ? 80 / 3 : e.deltaMode === 2 ? 800 : 80 / 100;
        _tarn_web_wheel(at[0], at[1], e.deltaX * unit, e.deltaY * unit);
        e.preventDefault();
      }, {passive: false});
      c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      window.addEventListener('resize', TarnPage.fit);
      window.addEventListener('keydown', function(e) {
        if (e.key === 'Escape') { _tarn_web_key(0); e.preventDefault(); }
      });
      // The browser's Back is the phone's back key: the page keeps one history entry of its own
      // for Back to take. It is added in a gesture of the player, since browsers skip entries a
      // page adds on its own.
      var entry = false;
      function addEntry() {
        if (entry) return;
        entry = true;
        history.pushState({tarn: true}, '');
      }
      window.addEventListener('pointerdown', addEntry, true);
      window.addEventListener('keydown', addEntry, true);
      window.addEventListener('popstate', function() {
        entry = false;
        _tarn_web_key(0);
      });
      document.addEventListener('visibilitychange', function() {
        _tarn_web_key(document.hidden ? 3 : 4);
        _tarn_web_frame_now();
      });
      window.addEventListener('online', function() { _tarn_web_online(1); });
      window.addEventListener('offline', function() { _tarn_web_online(0); });
      // Typing goes through a hidden field, which brings up a phone's keyboard.
      var k = TarnPage.keyboard = document.createElement('input');
      k.type = 'text';
      k.autocomplete = 'off';
      k.setAttribute('autocapitalize', 'off');
      k.setAttribute('aria-hidden', 'true');
      k.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;font-size:16px;border:0;padding:0';
      document.body.appendChild(k);
      k.addEventListener('beforeinput', function(e) {
        e.preventDefault();
        if (/^delete/.test(e.inputType)) _tarn_web_key(1);
        else if (e.inputType === 'insertLineBreak') _tarn_web_key(2);
        else if (e.data) withStackSave(function() { _tarn_web_text(allocateUTF8OnStack(e.data)); });
      });
      k.addEventListener('keydown', function(e) {
        if (e.key === 'Enter') { _tarn_web_key(2); e.preventDefault(); }
        else if (e.key === 'Backspace') { _tarn_web_key(1); e.preventDefault(); }
      });
    },
  },

  tarn_web_now__deps: ['$TarnPage'],
  tarn_web_now: function() { return performance.now() / 1000; },

  tarn_web_start__deps: ['$TarnPage'],
  tarn_web_start: function() {
    // Made here: the library's own object is written out as text, which keeps no Map.
    TarnPage.sprites = new Map();
    TarnPage.wanted = new Set();
    TarnPage.measures = new Map();
    TarnPage.clips = new Map();
    TarnPage.voices = new Map();
    var c = TarnPage.canvas = Module['canvas'] || document.getElementById('canvas');
    TarnPage.context = c.getContext('2d', {alpha: false});
    TarnPage.fit();
    TarnPage.listen();
  },

  tarn_web_string__deps: ['$TarnPage'],
  tarn_web_string: function(id, text) { TarnPage.strings[id] = UTF8ToString(text); },

  tarn_web_forget_strings__deps: ['$TarnPage'],
  tarn_web_forget_strings: function() { TarnPage.strings = []; },

  tarn_web_take_redraw__deps: ['$TarnPage'],
  tarn_web_take_redraw: function() {
    var r = TarnPage.redraw;
    TarnPage.redraw = false;
    return r ? 1 : 0;
  },

  tarn_web_draw__deps: ['$TarnPage'],
  tarn_web_draw: function(items, count, stride) {
    var x = TarnPage.context, v = TarnPage.view;
    if (!x) return;
    ++TarnPage.frame;
    TarnPage.missing = 0;
    x.setTransform(1, 0, 0, 1, 0, 0);
    x.fillStyle = TarnPage.letterbox;
    x.fillRect(0, 0, TarnPage.canvas.width, TarnPage.canvas.height);
    x.save();
    x.beginPath();
    x.rect(v.left, v.top, v.width, v.height);
    x.clip();
    var clipKey = '';
    for (var i = 0; i < count; ++i) {
      var f = HEAPF32.subarray((items >> 2) + i * stride, (items >> 2) + (i + 1) * stride);
      var key = f[17] ? f[18] + ',' + f[19] + ',' + f[20] + ',' + f[21] : '';
      if (key !== clipKey) {
        x.restore();
        x.save();
        x.beginPath();
        if (f[17]) {
          var x0 = Math.max(TarnPage.px(f[18]), v.left), x1 = Math.min(TarnPage.px(f[20]), v.left + v.width);
          var y0 = Math.max(TarnPage.py(f[21]), v.top), y1 = Math.min(TarnPage.py(f[19]), v.top + v.height);
          x.rect(Math.round(x0), Math.round(y0), Math.max(0, Math.round(x1) - Math.round(x0)), Math.max(0, Math.round(y1) - Math.round(y0)));
        } else {
          x.rect(v.left, v.top, v.width, v.height);
        }
        x.clip();
        clipKey = key;
      }
      switch (f[0]) {
        case 0: {  // a rectangle
          if (f[8] <= 0) break;
          var w = Math.abs(f[3]) * v.scale, h = Math.abs(f[4]) * v.scale;
          x.fillStyle = TarnPage.colour(f[5], f[6], f[7], f[8]);
          if (f[9] > 0) {
            TarnPage.roundedRect(x, TarnPage.px(f[1]) - w / 2, TarnPage.py(f[2]) - h / 2, w, h, f[9] * v.scale);
            x.fill();
          } else {
            x.fillRect(TarnPage.px(f[1]) - w / 2, TarnPage.py(f[2]) - h / 2, w, h);
          }
          break;
        }
        case 1:
          TarnPage.drawSprite(x, f, TarnPage.strings[f[10]] || '');
          break;
        case 2:
          TarnPage.drawLabel(x, f, f[10] ? TarnPage.strings[f[10]] || '' : '');
          break;
        case 3: {  // a board line
          if (f[8] <= 0 || f[9] <= 0) break;
          x.strokeStyle = TarnPage.colour(f[5], f[6], f[7], f[8]);
          x.lineWidth = f[9] * v.scale;
          x.lineCap = 'butt';
          x.beginPath();
          x.moveTo(TarnPage.px(f[22]), TarnPage.py(f[23]));
          x.lineTo(TarnPage.px(f[24]), TarnPage.py(f[25]));
          x.stroke();
          break;
        }
      }
    }
    x.restore();
    if (TarnPage.frame % 120 === 0) TarnPage.forgetUnused();
    // The first frame with every sprite in it (the first ones may wait for their images).
    if (!TarnPage.missing && count > 0 && Module['onCompleteFrame']) {
      Module['onCompleteFrame']();
      Module['onCompleteFrame'] = null;
    }
  },

  tarn_web_play_one_shot__deps: ['$TarnPage'],
  tarn_web_play_one_shot: function(clip, volume) {
    var context = TarnPage.audioContext();
    // Before the player's first touch the page may not sound: a late effect would be wrong.
    if (!context || context.state !== 'running') return;
    TarnPage.clip(UTF8ToString(clip)).then(function(buffer) {
      if (!buffer) return;
      var node = context.createBufferSource(), gain = context.createGain();
      node.buffer = buffer;
      gain.gain.value = volume;
      node.connect(gain).connect(context.destination);
      node.start();
    });
  },

  tarn_web_play__deps: ['$TarnPage'],
  tarn_web_play: function(source, clip, loop, volume) {
    TarnPage.stopVoice(source);
    var context = TarnPage.audioContext();
    if (!context) return;
    var name = UTF8ToString(clip);
    var voice = {clip: name, node: null, gain: context.createGain(), sounding: true};
    voice.gain.gain.value = volume;
    voice.gain.connect(context.destination);
    TarnPage.voices.set(source, voice);
    TarnPage.clip(name).then(function(buffer) {
      if (TarnPage.voices.get(source) !== voice) return;
      if (!buffer) { voice.sounding = false; return; }
      voice.node = context.createBufferSource();
      voice.node.buffer = buffer;
      voice.node.loop = !!loop;
      voice.node.onended = function() { voice.sounding = false; };
      voice.node.connect(voice.gain);
      voice.node.start();
    });
  },

  tarn_web_stop__deps: ['$TarnPage'],
  tarn_web_stop: function(source) { TarnPage.stopVoice(source); },

  tarn_web_set_volume__deps: ['$TarnPage'],
  tarn_web_set_volume: function(source, volume) {
    var voice = TarnPage.voices.get(source);
    if (voice) voice.gain.gain.value = volume;
  },

  tarn_web_sounding__deps: ['$TarnPage'],
  tarn_web_sounding: function(source) {
    var voice = TarnPage.voices.get(source);
    return voice && voice.sounding ? 1 : 0;
  },

  tarn_web_store_load__deps: ['$TarnPage'],
  tarn_web_store_load: function() {
    var all = {};
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key.indexOf(TarnPage.storePrefix) === 0)
          all[key.substring(TarnPage.storePrefix.length)] = localStorage.getItem(key);
      }
    } catch (e) {
      err('settings: the browser keeps no storage for this page (' + e + ')');
    }
    return allocateUTF8(JSON.stringify(all));
  },

  tarn_web_store_set__deps: ['$TarnPage'],
  tarn_web_store_set: function(key, value) {
    try {
      localStorage.setItem(TarnPage.storePrefix + UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  tarn_web_store_delete__deps: ['$TarnPage'],
  tarn_web_store_delete: function(key) {
    try {
      localStorage.removeItem(TarnPage.storePrefix + UTF8ToString(key));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  tarn_web_store_clear__deps: ['$TarnPage'],
  tarn_web_store_clear: function() {
    try {
      var ours = [];
      for (var i = 0; i < localStorage.length; ++i)
        if (localStorage.key(i).indexOf(TarnPage.storePrefix) === 0) ours.push(localStorage.key(i));
      ours.forEach(function(key) { localStorage.removeItem(key); });
      return 1;
    } catch (e) {
      return 0;
    }
  },

  tarn_web_open_url__deps: ['$TarnPage'],
  tarn_web_open_url: function(url) {
    var link = UTF8ToString(url);
    var scheme = (/^([A-Za-z][A-Za-z0-9+.-]*):/.exec(link) || [])[1];
    // Only links that leave the page: never one that would run in it.
    if (!scheme || /^(javascript|data|blob|file|vbscript)$/i.test(scheme)) {
      err('not opening the link ' + link);
      return;
    }
    if (/^https?$/i.test(scheme)) {
      window.open(link, '_blank', 'noopener,noreferrer');
      return;
    }
    // A share (sms:, mailto:, an app's own scheme) goes to the app the phone has for it.
    var a = document.createElement('a');
    a.href = link;
    a.rel = 'noopener';
    a.click();
  },

  tarn_web_keep_awake__deps: ['$TarnPage'],
  tarn_web_keep_awake: function(awake) {
    if (!awake) {
      if (TarnPage.wakeLock) TarnPage.wakeLock.release().catch(function() {});
      TarnPage.wakeLock = null;
      return;
    }
    if (TarnPage.wakeLock || !navigator.wakeLock) return;
    navigator.wakeLock.request('screen').then(function(lock) { TarnPage.wakeLock = lock; })
        .catch(function() {});
  },

  tarn_web_quit__deps: ['$TarnPage'],
  tarn_web_quit: function() {
    var x = TarnPage.context;
    if (x) {
      x.setTransform(1, 0, 0, 1, 0, 0);
      x.fillStyle = TarnPage.letterbox;
      x.fillRect(0, 0, TarnPage.canvas.width, TarnPage.canvas.height);
    }
    Module['quit'] && Module['quit']();
  },

  tarn_web_text_input__deps: ['$TarnPage'],
  tarn_web_text_input: function(wanted) {
    var k = TarnPage.keyboard;
    if (!k) return;
    if (wanted) k.focus({preventScroll: true});
    else k.blur();
  },

  tarn_web_frame_done: function(milliseconds, scene) {
    Module['onFrame'] && Module['onFrame'](milliseconds, UTF8ToString(scene));
  },

  tarn_web_query: function(name) {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null ? 0 : allocateUTF8(value);
  },

  tarn_web_server_url: function() {
    var host = location.host;
    var url = host ? (location.protocol === 'https:' ? 'wss://' : 'ws://') + host : 'ws://127.0.0.1:7350';
    return allocateUTF8(url);
  },
});
