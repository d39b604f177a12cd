# Build settings compiled into the shell (read through Defines / MyAppInfo).
set(GS_GATEWAY_ROOT "https://content.example.com/gameshell/" CACHE STRING "Gateway root URL; must end with /")
set(GS_PACKAGE_DOWNLOAD_LINK "https://download.example.com/versions/official.apk" CACHE STRING "Package download link for forced updates")
set(GS_IOS_STORE_ID "000000000" CACHE STRING "Store id of the iOS edition")
set(GS_CRASH_REPORT_APP_ID "" CACHE STRING "Crash-report SDK app id")
set(GS_SCRIPT_KEY "k7Qz2Lp" CACHE STRING "7-character ASCII key that scrambles script files (content build and client)")
set(GS_APP_VERSION "1.0.0" CACHE STRING "Application version name X.Y.Z")
set(GS_CONTENT_TRUST_KEYS "" CACHE STRING "Ed25519 public keys (Base64, \";\"-separated) that served content must be signed with; empty: unsigned content")

string(LENGTH "${GS_SCRIPT_KEY}" _gs_key_len)
if(NOT _gs_key_len EQUAL 7)
  message(FATAL_ERROR "GS_SCRIPT_KEY must be exactly 7 ASCII characters")
endif()
# Bytes that fill the device key (GKit.device32BitCryptKey) past the device identifier: 64 hexadecimal digits.
set(GS_DEVICE_KEY_FILLER "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f" CACHE STRING "Filler bytes of the device key, as 64 hexadecimal digits")
string(LENGTH "${GS_DEVICE_KEY_FILLER}" _gs_filler_len)
if(NOT _gs_filler_len EQUAL 64 OR NOT GS_DEVICE_KEY_FILLER MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "GS_DEVICE_KEY_FILLER must be exactly 64 hexadecimal digits")
endif()
