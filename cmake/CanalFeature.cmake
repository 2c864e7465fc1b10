# The optional parts of the build (canal-results, the HTML manual) are each
# chosen by an option that is AUTO (the default: built when what it needs is
# found), ON (built; what it needs missing is an error) or OFF.

# canal_feature_option(<option> <doc>): the cache variable <option>, and in
# the caller <option>_WANTED: AUTO, ON or OFF. Look for what the part needs
# unless it is OFF.
function(canal_feature_option option doc)
  set(${option} AUTO CACHE STRING "${doc}")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${option}}" wanted)
  if(NOT wanted STREQUAL "AUTO")
    if(${option})
      set(wanted ON)
    else()
      set(wanted OFF)
    endif()
  endif()
  set(${option}_WANTED ${wanted} PARENT_SCOPE)
endfunction()

# canal_feature_decision(<result> <option> <found> PART <name> FOUND_AS <text>
#                        NEEDS <what> GET <how> WITHOUT <what is built then>)
# Sets <result> in the caller to ON when the part is built, OFF when not, and
# says which at configure time; <found> is whether what it needs was found.
function(canal_feature_decision result option found)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "PART;FOUND_AS;NEEDS;GET;WITHOUT" "")
  set(built OFF)
  if(${option}_WANTED STREQUAL "OFF")
    message(STATUS "${arg_PART}: not built (${option} is OFF)")
  elseif(found)
    set(built ON)
    message(STATUS "${arg_PART}: built (${arg_FOUND_AS})")
  elseif(${option}_WANTED STREQUAL "AUTO")
    message(STATUS "${arg_PART}: not built, ${arg_NEEDS} not found; to build it, ${arg_GET} and configure again")
  else()
    message(FATAL_ERROR "${option} is ON but ${arg_NEEDS} was not found: ${arg_GET}, "
                        "or configure with -D${option}=AUTO (or OFF) to ${arg_WITHOUT}.")
  endif()
  set(${result} ${built} PARENT_SCOPE)
endfunction()
