// Gives the resource object library a translation unit of its own.
