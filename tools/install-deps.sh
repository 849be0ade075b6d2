#!/usr/bin/env bash
# Installs the Debian packages Sunvale needs to build, test and run, skipping
# the ones that are already there. Safe to run again.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libdeflate-dev libexiv2-dev libfontconfig-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # run time
  gstreamer1.0-plugins-good fonts-urw-base35 xdg-utils
  # free stand-ins for the recommended caption fonts (resources/fonts/sunvale-fonts.conf)
  # and the fonts the catalog tests copy
  fonts-dejavu-core fonts-liberation fonts-adf-gillius fonts-lato fonts-bebas-neue
  fonts-cherrybomb fonts-blankenburg fonts-havana fonts-staypuft fonts-comfortaa
  fonts-national-park fonts-fantasma fonts-dseg fonts-dkg-handwriting fonts-leckerli-one
  fonts-league-spartan fonts-beteckna fonts-breip fonts-engadget fonts-tomsontalks
  fonts-train fonts-quicksand fonts-ferrite-core fonts-radisnoir fonts-roboto-slab
  fonts-kaushanscript fonts-open-sans fonts-apropal fonts-kristi fonts-bajaderka
  fonts-cabinsketch fonts-comic-neue fonts-klaudia-berenika fonts-dancingscript
  fonts-gfs-didot
  qt6-image-formats-plugins
  # the user-filter test's independent evaluation of a colour table
  imagemagick
  # update-check tests: the test certificate (and the library behind the TLS backend)
  openssl
  # end-to-end tests
  xvfb xauth xdotool x11-apps x11-utils xclip
  # desktop integration checks (desktop-file-validate, appstreamcli, update-mime-database)
  desktop-file-utils appstream shared-mime-info
  # fuzz harnesses: clang, its sanitizer and libFuzzer runtimes, llvm-symbolizer
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
