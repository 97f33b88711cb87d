# Sourced (from the checkout's top folder) by the scripts that make or use the
# release zips.
#
#   release_version               the ProductVersion of resources/ZelmarGRVKtower.rc
#   release_build_dir TARGET      the build folder of TARGET (win32, win64):
#                                 build-TARGET, or build-TARGET-sdk with ORBITER_SDK_DIR
#   release_zip TARGET            dist/ZelmarGRVK-<version>-TARGET.zip
#   release_stage TARGET STAGE    lays out in STAGE what the zip holds of the
#                                 build (Modules/, Config/, Scenarios/*.scn,
#                                 Meshes/ from the Linux build): all but Doc/
#   release_zip_current TARGET    0 when the zip holds, byte for byte, what
#                                 the build makes of the sources as they are
#                                 now (it builds first); otherwise says what
#                                 differs on stderr and returns 1

release_version() {
  sed -n 's/.*VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' resources/ZelmarGRVKtower.rc
}

release_build_dir() {
  if [ -n "${ORBITER_SDK_DIR:-}" ]; then echo "build-$1-sdk"; else echo "build-$1"; fi
}

release_zip() {
  echo "dist/ZelmarGRVK-$(release_version)-$1.zip"
}

release_stage() {
  local target=$1 stage=$2
  cmake --install "$(release_build_dir "$target")" --prefix "$stage" >/dev/null
  find "$stage/Scenarios" -type f ! -name '*.scn' -delete
  # How hostsim speaks of the towers is hostsim's: the simulator never reads it.
  find "$stage/Config" -type f -name '*.describe' -delete
  mkdir -p "$stage/Meshes/Zelmar"
  cp build/root/Meshes/Zelmar/*.msh "$stage/Meshes/Zelmar/"
}

release_zip_current() {
  local target=$1 zip_file dir work rc=0
  zip_file=$(release_zip "$target")
  dir=$(release_build_dir "$target")
  [ -f "$zip_file" ] || { echo "no $zip_file" >&2; return 1; }
  [ -f "$dir/CMakeCache.txt" ] || { echo "no build of $zip_file's DLLs ($dir)" >&2; return 1; }
  cmake --build "$dir" -j"$(nproc)" >/dev/null || { echo "the build in $dir failed" >&2; return 1; }
  work=$(mktemp -d)
  release_stage "$target" "$work/built"
  mkdir "$work/zip"
  unzip -q "$zip_file" 'Modules/*' 'Config/*' 'Meshes/*' 'Scenarios/*' -d "$work/zip"
  if ! (cd "$work" && diff -r -q zip built >diff); then
    echo "$zip_file is not what $dir makes of the sources now (zip/: the zip's, built/: the build's):" >&2
    sed 's/^/  /' "$work/diff" >&2
    rc=1
  fi
  rm -rf "$work"
  return $rc
}
