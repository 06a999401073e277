#!/bin/bash
# The module's TypeScript declarations, checked: the npm tarball installed
# offline into a scratch project, then tsc --noEmit (tests/js's pinned
# TypeScript) on example.ts, which uses the API and holds misuses that must
# be refused (@ts-expect-error fails the check where none is found).
#   tests/js/types_test.sh TARBALL SCRATCH-FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tarball=$(realpath "$1")
scratch=$(realpath -m "$2")
tsc=$here/node_modules/typescript/bin/tsc
if [[ ! -f $tsc ]]; then
  echo "types_test.sh: TypeScript is missing: run \`npm ci\` in tests/js (scripts/install-deps.sh does)" >&2
  exit 1
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
echo '{"name": "scratch", "private": true, "type": "module"}' > package.json
npm install --offline --no-audit --no-fund "$tarball" >/dev/null
cp "$here/example.ts" .
cat > tsconfig.json <<'EOS'
{
  "compilerOptions": {
    "target": "es2022", "module": "nodenext", "moduleResolution": "nodenext",
    "strict": true, "noEmit": true, "skipLibCheck": false, "types": []
  },
  "files": ["example.ts"]
}
EOS
node "$tsc" -p tsconfig.json
echo "types_test.sh: the declarations check"
