// The page's first script. It says why the program cannot run here when it
// cannot (a page opened from a file, a browser without WebAssembly), starts
// loading the program (chromatoscribe.js, into which the page's other scripts
// are linked, and its WebAssembly, side by side, counting the bytes for the
// loading bar), and once the page has loaded registers the service worker
// that keeps it for use offline.

var Module = {};

(function boot() {
  var message = document.getElementById('start-message');
  var loading = document.getElementById('loading');
  function cannot(text) {
    message.textContent = text;
    loading.hidden = true;
  }
  if (location.protocol === 'file:') {
    cannot('This page must come from a web server: a browser does not run its program from a file. ' +
           'In the source folder, run "make web-serve" and open http://127.0.0.1:8080/ ' +
           '(or serve the folder build-web/ with any static web server).');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannot('This browser cannot run the program: it has no WebAssembly, or WebAssembly is turned off in its settings.');
    return;
  }

  var scriptBytes = Number(loading.dataset.scriptBytes) || 0;
  var wasmBytes = Number(loading.dataset.wasmBytes) || 0;
  var received = 0;
  loading.max = scriptBytes + wasmBytes;
  function arrived(bytes) {
    received += bytes;
    loading.value = Math.min(received, loading.max);
  }
  Module.loadFailed = function(what, error) {
    cannot('The program could not be loaded (' + what + '): ' + (error && error.message || error) +
           '. Reload the page to try again.');
  };

  // The WebAssembly's bytes as they arrive, for the run to compile as they come
  // (chroma.js's instantiateWasm); the stream is the decoded body, whatever
  // compression the server sent.
  Module.wasmResponse = fetch('chromatoscribe.wasm').then(function(response) {
    if (!response.ok) throw new Error('the server answered ' + response.status);
    var reader = response.body.getReader();
    var counted = new ReadableStream({
      pull: function(controller) {
        return reader.read().then(function(chunk) {
          if (chunk.done) return controller.close();
          arrived(chunk.value.length);
          controller.enqueue(chunk.value);
        });
      },
    });
    return new Response(counted, {headers: {'Content-Type': 'application/wasm'}});
  });
  Module.wasmResponse.catch(function(error) { Module.loadFailed('chromatoscribe.wasm', error); });

  var script = document.createElement('script');
  script.src = 'chromatoscribe.js';
  script.onload = function() { arrived(scriptBytes); };
  script.onerror = function() { Module.loadFailed('chromatoscribe.js', 'the file did not arrive'); };
  document.body.appendChild(script);

  // Offline use is a bonus: a browser that refuses the worker still runs the page.
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function() {});
    });
  }
})();
