# cmake -DROOT=<source folder> -P check_layers.cmake
# Fails when a file includes a header of a layer above its own: the engines know nothing of the
# data layer, the data layer nothing of the screens, and only the frame sits on top of them all.
set(layers
  "core:data/ ui/ src/ devserver/"
  "data:ui/ src/"
  "ui/texts:ui/reports/ ui/widgets/ ui/app/ ui/screens/ ui/frame/"
  "ui/reports:ui/widgets/ ui/app/ ui/screens/ ui/frame/"
  "ui/widgets:ui/app/ ui/screens/ ui/frame/"
  "ui/app:ui/screens/ ui/frame/"
  "ui/screens:ui/frame/")
set(faults)
foreach(layer IN LISTS layers)
  string(REPLACE ":" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 above)
  string(REPLACE " " ";" above "${above}")
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS above)
        if(line MATCHES "^#include \"${prefix}")
          file(RELATIVE_PATH shown ${ROOT} ${source})
          list(APPEND faults "${shown}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "Includes from a higher layer:\n  ${shown}")
endif()
