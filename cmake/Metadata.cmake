# What the store entry, the manual and the package say about this release.
#
# The changelog (dist/changelog, Debian's format, its newest entry carrying
# @PROJECT_VERSION@) is the one place the release's date and notes are
# written: this reads that entry into MURKVALE_RELEASE_DATE (YYYY-MM-DD) and
# MURKVALE_RELEASE_NOTES (the items as AppStream <li> lines), and writes the
# changelog itself into the build tree with the version filled in.
file(READ ${CMAKE_SOURCE_DIR}/dist/changelog _log)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog)
string(FIND "${_log}" "\n -- " _end)
if(_end EQUAL -1)
  message(FATAL_ERROR "dist/changelog: the newest entry has no ' -- NAME <MAIL>  DATE' line")
endif()
string(SUBSTRING "${_log}" 0 ${_end} _entry)
string(SUBSTRING "${_log}" ${_end} -1 _trailer)
if(NOT _entry MATCHES "^murkvale \\(@PROJECT_VERSION@\\) ")
  message(FATAL_ERROR "dist/changelog: the newest entry must be for murkvale (@PROJECT_VERSION@)")
endif()
if(NOT _trailer MATCHES "^\n -- [^\n]+>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "dist/changelog: the newest entry's date is not 'Www, DD Mmm YYYY HH:MM:SS +ZZZZ'")
endif()
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months ${CMAKE_MATCH_2} _month)
if(_month EQUAL -1)
  message(FATAL_ERROR "dist/changelog: no month is called ${CMAKE_MATCH_2}")
endif()
math(EXPR _month "${_month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${_month}" _n)
string(LENGTH "${CMAKE_MATCH_1}" _d)
set(_mm "${_month}")
set(_dd "${CMAKE_MATCH_1}")
if(_n EQUAL 1)
  set(_mm "0${_month}")
endif()
if(_d EQUAL 1)
  set(_dd "0${CMAKE_MATCH_1}")
endif()
set(MURKVALE_RELEASE_DATE "${CMAKE_MATCH_3}-${_mm}-${_dd}")

# The items, each "  * text" with its text going on in lines indented by
# four. (A regex's ^ would match again after each replacement: the lines are
# matched by the newline before them instead.)
string(FIND "${_entry}" "\n" _eol)
string(SUBSTRING "${_entry}" ${_eol} -1 _items)
string(REGEX REPLACE "\n    +" " " _items "${_items}")
string(REPLACE "&" "&amp;" _items "${_items}")
string(REPLACE "<" "&lt;" _items "${_items}")
string(REPLACE ">" "&gt;" _items "${_items}")
string(REGEX REPLACE "\n  \\* ([^\n]*)" "\n          <li>\\1</li>" _items "${_items}")
string(REGEX REPLACE "\n\n+" "\n" _items "${_items}")
string(REGEX REPLACE "\n          <li>[^\n]*</li>" "" _stray "${_items}")
string(STRIP "${_stray}" _stray)
if(NOT _stray STREQUAL "" OR NOT _items MATCHES "<li>")
  message(FATAL_ERROR "dist/changelog: the newest entry must be '  * ' items only: ${_stray}")
endif()
string(REGEX REPLACE "^\n" "" MURKVALE_RELEASE_NOTES "${_items}")
string(REGEX REPLACE "\n$" "" MURKVALE_RELEASE_NOTES "${MURKVALE_RELEASE_NOTES}")
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)

# The store entry's screenshots, taken by the game's own `screenshot` from
# dist/screenshots.txt: every file that script names, and only those. They
# are remade whenever the game or any drawing changes; the run takes a
# fraction of a second.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/screenshots.txt _shots REGEX "^screenshot ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/screenshots.txt)
set(MURKVALE_SCREENSHOTS "")
foreach(_line ${_shots})
  string(REGEX REPLACE "^screenshot +" "" _name "${_line}")
  list(APPEND MURKVALE_SCREENSHOTS ${CMAKE_BINARY_DIR}/screenshots/${_name})
endforeach()
file(GLOB_RECURSE _art CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots)
# A sanitised build's game runs here too; what the system's libraries keep
# until exit is no leak of ours, and must not fail the build.
add_custom_command(
  OUTPUT ${MURKVALE_SCREENSHOTS}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:murkvale> --headless --data-dir . --script ${CMAKE_SOURCE_DIR}/dist/screenshots.txt
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS murkvale ${CMAKE_SOURCE_DIR}/dist/screenshots.txt ${_art}
  COMMENT "Taking the store entry's screenshots")
add_custom_target(screenshots ALL DEPENDS ${MURKVALE_SCREENSHOTS})
