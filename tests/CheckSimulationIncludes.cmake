# Fails when a source of the simulation includes a header of the interface: the windows,
# the toolkit beyond its file basics, the graphics library or SDL.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/world/* ${SOURCE_DIR}/src/fleet/* ${SOURCE_DIR}/src/events/*
  ${SOURCE_DIR}/src/commands/* ${SOURCE_DIR}/src/seabattle/*)
list(FILTER sources EXCLUDE REGEX "/src/seabattle/HarbourScene\\.(h|cpp)$")
set(basics IniCache ArchiveFile CurrentArchive FormatPositional FrameClock StringTable)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
    set(header "${CMAKE_MATCH_1}")
    set(bad FALSE)
    if(header MATCHES "^(app|gamescreen|townview|buildings|sidemenus|maps|debug)/"
       OR header MATCHES "^SDL" OR header MATCHES "^[Rr]yn" OR header MATCHES "^(Window|MessageBox)\\.h$"
       OR header MATCHES "HarbourScene\\.h$")
      set(bad TRUE)
    elseif(header MATCHES "^2DLib/([A-Za-z0-9_]+)\\.h$")
      list(FIND basics "${CMAKE_MATCH_1}" at)
      if(at EQUAL -1)
        set(bad TRUE)
      endif()
    endif()
    if(bad)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      string(APPEND found "  ${shown}: ${header}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The simulation includes interface headers:\n${found}")
endif()
