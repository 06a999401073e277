// Run before the companion's own code on Node: the program sees the
// process's environment (its LC_ALL, LC_NUMERIC and LANG name the decimal
// separator, as on Linux), and its WebAssembly is read from the file beside
// this script, so that no Node option is needed to start it.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  for (const name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) ENV[name] = undefined;
  Object.assign(ENV, process.env);
}]);
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'diedre-cli.wasm'));
