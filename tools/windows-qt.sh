#!/usr/bin/env bash
# Sourced by build-windows.sh and test-windows.sh: where the cross-built Qt for
# 64-bit Windows lives, and how it is made once and kept.
#
# Qt is built from Debian's source packages of Qt 5.15.8 with MinGW-w64 (posix
# threads), only the parts the programs need: Core, Gui, Widgets, Test,
# SerialPort, the Windows and offscreen platform plugins, the Windows style and
# the image formats. It goes to a folder outside the checkout named by the Qt
# version and a hash of everything that shapes it, and is reused when there.

QT_WINDOWS_VERSION=5.15.8
# The cache folder, PELTA_CACHE, is the one the Debian roots are kept in.
source "$(dirname "${BASH_SOURCE[0]}")/debian-root.sh"

# The cross compilers, the installer maker, and what fetching and unpacking
# Debian's source packages takes. (The tests' Wine comes from a Debian root:
# see test-windows.sh.)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
                  nsis xz-utils dpkg-dev zip unzip)

# Debian's qtbase tarball lacks the tablet library's headers (src/3rdparty/
# wintab), so the Windows plugin is built without tablet support; its SQLite
# copy is removed too, and nothing here needs SQL, networking, printing or
# OpenGL.
QT_WINDOWS_CONFIGURE=(
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
    -release -shared -opensource -confirm-license -silent
    -nomake examples -nomake tests
    -no-opengl -no-vulkan -no-dbus -no-icu -no-openssl -no-freetype
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz
    -no-feature-tabletevent -no-feature-direct2d
    -no-feature-sql -no-feature-network -no-feature-printer -no-feature-concurrent
)

qt_windows_prefix() {
    local hash
    hash=$(printf '%s\n' "$QT_WINDOWS_VERSION" "${QT_WINDOWS_CONFIGURE[@]}" serialport |
           sha256sum | cut -c1-12)
    echo "$PELTA_CACHE/qt-$QT_WINDOWS_VERSION-mingw64-$hash"
}

# mingw_posix_bin: a folder whose x86_64-w64-mingw32-gcc/g++ are the posix
# thread model's compilers, whatever the system's alternatives point at (the
# win32 model has no std::thread, which Qt's build uses).
mingw_posix_bin() {
    local dir="$PELTA_CACHE/mingw-posix-bin" tool
    mkdir -p "$dir"
    for tool in gcc g++; do
        ln -sf "/usr/bin/x86_64-w64-mingw32-$tool-posix" "$dir/x86_64-w64-mingw32-$tool"
    done
    echo "$dir"
}

# ensure_deb_src: lets apt-get fetch source packages, by adding a source entry
# for each binary entry of the Debian archive when none is there yet.
ensure_deb_src() {
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    [ "$(id -u)" -eq 0 ] || { echo "No deb-src entry for apt-get source; add one as root." >&2; return 1; }
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed 's/^Types: deb$/Types: deb-src/' "$file" > "/etc/apt/sources.list.d/pelta-src-$(basename "$file")"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/pelta-src.list
    fi
    apt-get update -q
}

# fetch_qt_source PACKAGE DIR: the unmodified upstream tarball of a Debian
# source package, downloaded into DIR; prints its path.
fetch_qt_source() {
    local package=$1 dir=$2 tarball
    mkdir -p "$dir"
    tarball=$(ls "$dir/${package}_$QT_WINDOWS_VERSION"*.orig.tar.xz 2>/dev/null | head -n1 || true)
    if [ -z "$tarball" ]; then
        ensure_deb_src >&2 || return 1
        (cd "$dir" && apt-get source --download-only -q "$package" >&2) || return 1
        tarball=$(ls "$dir/${package}_$QT_WINDOWS_VERSION"*.orig.tar.xz 2>/dev/null | head -n1 || true)
    fi
    [ -n "$tarball" ] || { echo "apt-get source $package gave no Qt $QT_WINDOWS_VERSION tarball" >&2; return 1; }
    echo "$tarball"
}

# qtserialport_source DIR: PELTA_QTSERIALPORT_SOURCE when set, else Debian's
# source package; prints the tarball's path.
qtserialport_source() {
    local dir=$1
    if [ -n "${PELTA_QTSERIALPORT_SOURCE:-}" ]; then
        [ -f "$PELTA_QTSERIALPORT_SOURCE" ] || {
            echo "PELTA_QTSERIALPORT_SOURCE=$PELTA_QTSERIALPORT_SOURCE is not a file" >&2; return 1; }
        echo "$PELTA_QTSERIALPORT_SOURCE"
        return 0
    fi
    if fetch_qt_source qtserialport-opensource-src "$dir"; then
        return 0
    fi
    cat >&2 <<EOF
The Qt Serial Port $QT_WINDOWS_VERSION sources were not found: this machine's
Debian archive does not serve the source package qtserialport-opensource-src.
Set PELTA_QTSERIALPORT_SOURCE to the path of the unmodified upstream tarball
qtserialport-everywhere-src-$QT_WINDOWS_VERSION.tar.xz (from download.qt.io, or
Debian's qtserialport-opensource-src_$QT_WINDOWS_VERSION.orig.tar.xz).
EOF
    return 1
}

# build_windows_qt PREFIX: configures, builds and installs Qt into PREFIX; the
# build folder is removed afterwards, the downloaded sources are kept.
build_windows_qt() {
    local prefix=$1 jobs
    local work="$prefix.build" sources="$PELTA_CACHE/sources"
    local qtbase serialport
    jobs=$(nproc)
    qtbase=$(fetch_qt_source qtbase-opensource-src "$sources") || return 1
    serialport=$(qtserialport_source "$sources") || return 1

    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    echo "Building Qt $QT_WINDOWS_VERSION for Windows into $prefix (about 20 minutes on 2 cores)"
    tar -xf "$qtbase" -C "$work"
    tar -xf "$serialport" -C "$work"
    local base serial
    base=$(echo "$work"/qtbase-*/)
    serial=$(echo "$work"/qtserialport-*/)

    PATH="$(mingw_posix_bin):$PATH"
    mkdir -p "$work/qtbase-build"
    (cd "$work/qtbase-build" &&
        "$base/configure" -prefix "$prefix" "${QT_WINDOWS_CONFIGURE[@]}" > configure.log 2>&1) ||
        { tail -n 40 "$work/qtbase-build/configure.log" >&2; return 1; }
    make -C "$work/qtbase-build" -j"$jobs" -s > "$work/qtbase-make.log" 2>&1 ||
        { tail -n 40 "$work/qtbase-make.log" >&2; return 1; }
    make -C "$work/qtbase-build" -s install > /dev/null

    # A tarball without the module's forwarding headers (include/) gets them
    # from Qt's own header tool, where a release tarball has them.
    mkdir -p "$work/serialport-build"
    if [ ! -d "$serial/include" ]; then
        perl "$prefix/bin/syncqt.pl" -module QtSerialPort -version "$QT_WINDOWS_VERSION" \
            -outdir "$serial" "$serial" > "$work/serialport-build/syncqt.log" 2>&1
    fi
    (cd "$work/serialport-build" && "$prefix/bin/qmake" "$serial" > qmake.log 2>&1 &&
        make -j"$jobs" -s > make.log 2>&1 && make -s install > /dev/null) ||
        { tail -n 40 "$work/serialport-build/make.log" >&2; return 1; }

    touch "$prefix/.complete"
    rm -rf "$work"
    echo "Qt for Windows is in $prefix ($(du -sh "$prefix" | cut -f1))"
}

# ensure_windows_qt: prints the prefix of the cross-built Qt, building it first
# when it is not there yet.
ensure_windows_qt() {
    local prefix
    prefix=$(qt_windows_prefix)
    if [ ! -f "$prefix/.complete" ]; then
        build_windows_qt "$prefix" >&2 || return 1
    fi
    echo "$prefix"
}
