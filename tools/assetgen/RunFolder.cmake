# Lays out the run folder's player folders: data/Songs (the demo sets land there), an empty
# data/Skins, and cfg/underride.cfg pointing rova_folder at data/ when the file is missing, so
# a player's own file is never overwritten. Run as: cmake -DRUN_DIR=<run folder> -P RunFolder.cmake
file(MAKE_DIRECTORY ${RUN_DIR}/data/Songs ${RUN_DIR}/data/Skins ${RUN_DIR}/cfg)
if(NOT EXISTS ${RUN_DIR}/cfg/underride.cfg)
  file(REAL_PATH ${RUN_DIR}/data data_dir)
  file(WRITE ${RUN_DIR}/cfg/underride.cfg "rova_folder ${data_dir}/\n")
endif()
