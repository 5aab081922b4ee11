#!/bin/sh
# build-package.sh CPACK CONFIG OUT: builds the Debian package of the build into OUT, as
# ./package does, for the package tests. Exit status 77 (skipped) without Debian's tools.
set -e
for tool in dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed (apt-get install dpkg-dev): no package built"
        exit 77
    fi
done
rm -rf "$3"
exec "$1" --config "$2" -G DEB -B "$3"
