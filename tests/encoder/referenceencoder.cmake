# The reference encoder and dithering the production encoder is held to, by
# the encoder's tests, its fuzzer and the benchmarks; whichever of them comes
# first defines it.
if(NOT TARGET peltareferenceencoder)
    add_library(peltareferenceencoder STATIC
        ${CMAKE_CURRENT_LIST_DIR}/referenceencoder.h ${CMAKE_CURRENT_LIST_DIR}/referenceencoder.cpp
        ${CMAKE_CURRENT_LIST_DIR}/referencedithering.h ${CMAKE_CURRENT_LIST_DIR}/referencedithering.cpp)
    target_include_directories(peltareferenceencoder PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(peltareferenceencoder PUBLIC peltaprotocol Qt5::Gui)
endif()
