# What ./run and ./check share: installing packages and building. Sourced, in the top folder.

BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config gettext
    libarchive-dev libbenchmark-dev libcjson-dev libfftw3-dev libfreetype-dev libgmock-dev libgtest-dev libjpeg-dev libkissfft-dev libpng-dev
    libsdl2-dev zlib1g-dev liblua5.1-0-dev lua-socket-dev lua-filesystem-dev libqrencode-dev
    fonts-droid-fallback fonts-liberation unifont
)
CHECK_PACKAGES=(clang-format lxi-tools zbar-tools python3-pyvisa python3-pyvisa-py strace xdotool xvfb)

# install_missing PACKAGE...: asks for root only when something is missing.
install_missing() {
    if ! command -v dpkg-query >/dev/null; then
        echo "Not a Debian system; going on in the hope that it has the likes of: $*" >&2
        return
    fi
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure FOLDER [CMAKE OPTION...]
configure() {
    [[ -f $1/build.ninja ]] || cmake -S . -B "$1" -G Ninja --log-level=WARNING "${@:2}" >/dev/null
}
