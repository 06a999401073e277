#!/bin/bash
# Debian 12's Node 18 (nodejs 18.20.4 and libnode108, with the JavaScript
# packages Debian's Node loads from /usr/share/nodejs: node-cjs-module-lexer
# and node-undici), unpacked into FOLDER with dpkg -x, beside the installed
# Node, which stays as it is. FOLDER/node then runs it with its libraries:
# the others it needs (libuv1, libc-ares2, libnghttp2-14, libbrotli1,
# libicu72, libssl3, zlib1g) are those of the system.
#   tests/js/node18.sh FOLDER
set -euo pipefail
folder=$(realpath -m "$1")
version=18.20.4+dfsg-1~deb12u3
if [[ -x $folder/node ]] && "$folder/node" --version | grep -qx 'v18\..*'; then
  "$folder/node" --version
  exit 0
fi
rm -rf "$folder"
mkdir -p "$folder/debs"
cd "$folder/debs"
apt-get download "nodejs=$version" "libnode108=$version" node-cjs-module-lexer node-undici 2>&1 | grep -v '^W: Download is performed unsandboxed' || true
for deb in ./*.deb; do dpkg -x "$deb" "$folder/root"; done
root=$folder/root
cat > "$folder/node" <<EOS
#!/bin/bash
# Debian's Node 18, from $root.
export LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}
export NODE_PATH=$root/usr/share/nodejs:$root/usr/lib/x86_64-linux-gnu/nodejs:/usr/share/nodejs
exec $root/usr/bin/node "\$@"
EOS
chmod +x "$folder/node"
missing=$(LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu ldd "$root/usr/bin/node" | grep 'not found' || true)
if [[ -n $missing ]]; then
  echo "node18.sh: libraries missing for Debian's Node 18:" >&2
  echo "$missing" >&2
  exit 1
fi
"$folder/node" --version | grep -x 'v18\..*'
