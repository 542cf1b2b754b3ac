# Writes the Windows Package Manager manifests of this version (version, installer and default locale
# files, in the folder layout of the winget package repository) from the templates beside this script,
# with the SHA-256 of the built setup program. The name, publisher and description come from
# common/product.h and package.json, the version from the project.
#   cmake -DSETUP=<Nestwork-Setup.exe> -DOUTPUT=<folder> -DVERSION=<x.y.z> -DRELEASES_URL=<https://…>
#         -DSOURCE_DIR=<repository> -P make_winget.cmake

cmake_minimum_required(VERSION 3.20)

foreach(argument SETUP OUTPUT VERSION RELEASES_URL SOURCE_DIR)
  if(NOT ${argument})
    message(FATAL_ERROR "make_winget.cmake needs -D${argument}=…")
  endif()
endforeach()

file(STRINGS "${SOURCE_DIR}/common/product.h" product_lines REGEX "^#define NESTWORK_(PRODUCT|COMPANY) ")
foreach(line IN LISTS product_lines)
  if(line MATCHES "^#define NESTWORK_PRODUCT \"(.+)\"$")
    set(PRODUCT "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^#define NESTWORK_COMPANY \"(.+)\"$")
    set(PUBLISHER "${CMAKE_MATCH_1}")
  endif()
endforeach()
file(READ "${SOURCE_DIR}/package.json" package_json)
string(JSON SHORT_DESCRIPTION GET "${package_json}" description)
string(JSON package_license GET "${package_json}" license)
# npm's word for a package under no public licence.
if(package_license STREQUAL "UNLICENSED")
  set(LICENSE "Proprietary")
else()
  set(LICENSE "${package_license}")
endif()

set(PACKAGE_ID "${PUBLISHER}.${PRODUCT}")
string(TOLOWER "${PRODUCT}" MONIKER)
file(SHA256 "${SETUP}" INSTALLER_SHA256)
string(TOUPPER "${INSTALLER_SHA256}" INSTALLER_SHA256)
get_filename_component(setup_name "${SETUP}" NAME)
set(INSTALLER_URL "${RELEASES_URL}/${VERSION}/${setup_name}")

string(TOLOWER "${PUBLISHER}" publisher_lower)
string(SUBSTRING "${publisher_lower}" 0 1 letter)
set(folder "${OUTPUT}/manifests/${letter}/${PUBLISHER}/${PRODUCT}/${VERSION}")
file(REMOVE_RECURSE "${OUTPUT}/manifests")
set(here "${CMAKE_CURRENT_LIST_DIR}")
configure_file("${here}/version.yaml.in" "${folder}/${PACKAGE_ID}.yaml" @ONLY)
configure_file("${here}/installer.yaml.in" "${folder}/${PACKAGE_ID}.installer.yaml" @ONLY)
configure_file("${here}/locale.yaml.in" "${folder}/${PACKAGE_ID}.locale.en-US.yaml" @ONLY)
